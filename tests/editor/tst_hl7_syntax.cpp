// The colouring roles of a line's characters: segment name, delimiters from the governing header,
// markers and placeholders, in either encoding.

#include <QTest>

#include "editor/hl7_syntax.h"
#include "editor/visible_line.h"
#include "header_cases.h"
#include "text/message_view.h"

using namespace segvane::editor;

namespace {

// One letter per role, so a whole line's roles read as a string.
QString RoleLetters(const VisibleLine& line) {
    QString letters;
    for (const ShownCharacter& c : line.characters) {
        letters += QLatin1Char("tnfdmp"[static_cast<int>(c.role)]);
    }
    return letters;
}

// The roles of the characters in cells first..first+count-1 of line, read as the editor reads a
// line on screen: its head and the visible part apart.
QString Classify(std::string_view line, const segvane::core::HeaderDeclaration& delimiters,
                 std::size_t first, std::size_t count,
                 segvane::core::TextEncoding encoding = segvane::core::TextEncoding::Windows1252) {
    segvane::core::MessageView view;
    view.AppendLine(line);
    view.SetEncoding(encoding);
    const auto column = static_cast<segvane::core::Offset>(first);
    VisibleLine visible;
    ReadVisibleLine(view, 0, column, column + static_cast<segvane::core::Offset>(count),
                    FindSegmentName(line.substr(0, kLineHeadLength)), delimiters, visible);
    return RoleLetters(visible);
}

}  // namespace

class Hl7SyntaxTest : public QObject {
    Q_OBJECT

private slots:
    void classifiesCells_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("roles");
        // t text, n segment name, f field separator, d other delimiter, m marker, p placeholder
        QTest::newRow("header") << QByteArray("MSH|^~\\&|A\r\n") << "nnnfddddftmm";
        QTest::newRow("segment") << QByteArray("PID|1||A^B~C") << "nnnftfftdtdt";
        QTest::newRow("framed header") << QByteArray("\vMSH|^") << "mnnnfd";
        QTest::newRow("header after a page break") << QByteArray("\fMSH|^") << "mnnnfd";
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFMSH|^") << "tttnnnfd";
        QTest::newRow("lower case is no name") << QByteArray("pid|1") << "tttft";
        QTest::newRow("short line") << QByteArray("PI") << "tt";
        QTest::newRow("digits in a name") << QByteArray("ZP1|") << "nnnf";
        QTest::newRow("a digit first is no name") << QByteArray("065  A") << "tttttt";
        QTest::newRow("controls") << QByteArray("A\x01\x7F\x81\n\r\t ", 8) << "tpppmmpt";
        QTest::newRow("file separator") << QByteArray("\x1C") << "m";
        // Bytes of the same values as the markers are text.
        QTest::newRow("marker-valued data") << QByteArray("\xAB\xAC\x86\x87\xB6") << "ttttt";
    }
    void classifiesCells() {
        QFETCH(QByteArray, line);
        QFETCH(QString, roles);
        QCOMPARE(Classify(line.toStdString(), segvane::core::HeaderDeclaration{}, 0, line.size()),
                 roles);
    }

    void classifiesUtf8Characters_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("roles");
        // A byte order mark is no part of the name, in either encoding.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFMSH|^") << "pnnnfd";
        QTest::newRow("letters of two and three bytes")
            << QByteArray("PID|Zo\xC3\xAB^\xE4\xB8\xAD") << "nnnftttdt";
        QTest::newRow("invalid bytes and controls")
            << QByteArray("A\xFF\xC3\r\xC2\x85\x01") << "tppmpp";
        QTest::newRow("marker-valued data") << QByteArray("\xC2\xAB\xC2\xB6") << "tt";
    }
    void classifiesUtf8Characters() {
        QFETCH(QByteArray, line);
        QFETCH(QString, roles);
        QCOMPARE(Classify(line.toStdString(), segvane::core::HeaderDeclaration{}, 0, line.size(),
                          segvane::core::TextEncoding::Utf8),
                 roles);
    }

    void classifiesAPartByItsColumns() {
        QCOMPARE(Classify("PID|1^2", segvane::core::HeaderDeclaration{}, 3, 3), QString("ftd"));
        QCOMPARE(Classify("\vPID|1", segvane::core::HeaderDeclaration{}, 2, 3),
                 QString("nnf"));  // inside the name
        QCOMPARE(Classify("PID", segvane::core::HeaderDeclaration{}, 5, 4),
                 QString());  // past the end
        std::string huge(100'000, 'x');
        huge.replace(0, 4, "OBX|");
        huge[50'001] = '^';
        QCOMPARE(Classify(huge, segvane::core::HeaderDeclaration{}, 50'000, 3), QString("tdt"));
        QCOMPARE(Classify(huge, segvane::core::HeaderDeclaration{}, 0, 5), QString("nnnft"));
    }

    // The byte before each target of the header rule's agreement cases is coloured as the
    // delimiter it is, with the delimiters of the nearest header above.
    void agreesWithTheHeaderRule() {
        for (const segvane::test::HeaderCase& c : segvane::test::HeaderCases()) {
            std::size_t lineStart = 0;
            segvane::core::HeaderDeclaration delimiters;
            for (std::string_view rest = c.bytes; !rest.empty();) {
                const std::size_t end = std::min(rest.find_first_of("\r\n"), rest.size() - 1) + 1;
                const std::string_view line = rest.substr(0, end);
                ReadHeaderDelimiters(line.substr(0, kLineHeadLength), delimiters);
                const std::size_t at = c.bytes.find(c.target);
                if (at > lineStart && at < lineStart + line.size()) {
                    const QString roles = Classify(line, delimiters, at - lineStart - 1, 1);
                    QVERIFY2(roles == QString(QChar::fromLatin1(c.roleBefore)), c.name);
                }
                lineStart += line.size();
                rest.remove_prefix(end);
            }
        }
    }

    void readsTheHeadersDelimiters() {
        segvane::core::HeaderDeclaration delimiters;
        QVERIFY(!ReadHeaderDelimiters("PID#1", delimiters));
        QVERIFY(!ReadHeaderDelimiters("MSH", delimiters));
        QVERIFY(!ReadHeaderDelimiters("msh|^~\\&", delimiters));
        QCOMPARE(delimiters.delimiters.field, '|');  // untouched by lines that are no header

        QVERIFY(ReadHeaderDelimiters("MSH#$%*@#APP", delimiters));
        QCOMPARE(delimiters.delimiters, (segvane::core::Delimiters{'#', '$', '%', '*', '@'}));
        QCOMPARE(delimiters.declared, std::size_t{4});
        QVERIFY(
            ReadHeaderDelimiters("\v"
                                 "BHS|^~|x",
                                 delimiters));  // fewer than four
        QCOMPARE(delimiters.delimiters.field, '|');
        QCOMPARE(delimiters.declared, std::size_t{2});
        QCOMPARE(Classify("PID|^~\\&", delimiters, 0, 8), QString("nnnfddtt"));
        QVERIFY(ReadHeaderDelimiters("FHS|^~\\&|", delimiters));
        QCOMPARE(delimiters.declared, std::size_t{4});

        QVERIFY(ReadHeaderDelimiters("MSH#$%*@", delimiters));
        QCOMPARE(Classify("OBX#1$2|3", delimiters, 0, 9), QString("nnnftdttt"));

        // Framing bytes before the name: the whole header still lies in a line's head.
        const std::string framed = "\v\f\x1C\vMSH!@$%*!APP" + std::string(1000, 'x');
        QVERIFY(ReadHeaderDelimiters(framed.substr(0, kLineHeadLength), delimiters));
        QCOMPARE(delimiters.delimiters, (segvane::core::Delimiters{'!', '@', '$', '%', '*'}));
    }
};

QTEST_MAIN(Hl7SyntaxTest)
#include "tst_hl7_syntax.moc"
