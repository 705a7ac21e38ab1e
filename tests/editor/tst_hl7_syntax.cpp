// The colouring roles of a line's bytes: segment name, delimiters from the governing header,
// markers and placeholders.

#include <QTest>

#include "hl7_syntax.h"

using namespace segvane::editor;

namespace {

// One letter per role, so a whole line's roles read as a string.
QString RoleLetters(const std::vector<CellRole>& roles) {
    QString letters;
    for (CellRole role : roles) letters += QLatin1Char("tnfdmp"[static_cast<int>(role)]);
    return letters;
}

// The roles of columns first..last-1 of line, read as the editor reads a line on screen: its head
// and the visible part apart.
QString Classify(std::string_view line, const Delimiters& delimiters, std::size_t first,
                 std::size_t count) {
    const std::string_view head = line.substr(0, kLineHeadLength);
    const std::string_view cells = first < line.size() ? line.substr(first, count) : "";
    std::vector<CellRole> out;
    ClassifyCells(cells, static_cast<segvane::core::Offset>(first), FindSegmentName(head),
                  delimiters, out);
    return RoleLetters(out);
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
        QCOMPARE(Classify(line.toStdString(), Delimiters{}, 0, line.size()), roles);
    }

    void classifiesAPartByItsColumns() {
        QCOMPARE(Classify("PID|1^2", Delimiters{}, 3, 3), QString("ftd"));
        QCOMPARE(Classify("\vPID|1", Delimiters{}, 2, 3), QString("nnf"));  // inside the name
        QCOMPARE(Classify("PID", Delimiters{}, 5, 4), QString());           // past the end
        std::string huge(100'000, 'x');
        huge.replace(0, 4, "OBX|");
        huge[50'001] = '^';
        QCOMPARE(Classify(huge, Delimiters{}, 50'000, 3), QString("tdt"));
        QCOMPARE(Classify(huge, Delimiters{}, 0, 5), QString("nnnft"));
    }

    void readsTheHeadersDelimiters() {
        Delimiters delimiters;
        QVERIFY(!ReadHeaderDelimiters("PID#1", delimiters));
        QVERIFY(!ReadHeaderDelimiters("MSH", delimiters));
        QVERIFY(!ReadHeaderDelimiters("msh|^~\\&", delimiters));
        QCOMPARE(delimiters.field, '|');  // untouched by lines that are no header

        QVERIFY(ReadHeaderDelimiters("MSH#$%*@#APP", delimiters));
        QCOMPARE(delimiters.field, '#');
        QCOMPARE(delimiters.others, std::string("$%*@"));
        QVERIFY(
            ReadHeaderDelimiters("\v"
                                 "BHS|^~|x",
                                 delimiters));  // fewer than four
        QCOMPARE(delimiters.field, '|');
        QCOMPARE(delimiters.others, std::string("^~"));
        QVERIFY(ReadHeaderDelimiters("FHS|^~\\&|", delimiters));
        QCOMPARE(delimiters.others, std::string("^~\\&"));

        QVERIFY(ReadHeaderDelimiters("MSH#$%*@", delimiters));
        QCOMPARE(Classify("OBX#1$2|3", delimiters, 0, 9), QString("nnnftdttt"));

        // Four framing bytes before the name: the whole header still lies in a line's head.
        const std::string framed = "\v\v\v\vMSH!@$%*!APP" + std::string(1000, 'x');
        QVERIFY(ReadHeaderDelimiters(framed.substr(0, kLineHeadLength), delimiters));
        QCOMPARE(delimiters.field, '!');
        QCOMPARE(delimiters.others, std::string("@$%*"));
    }
};

QTEST_MAIN(Hl7SyntaxTest)
#include "tst_hl7_syntax.moc"
