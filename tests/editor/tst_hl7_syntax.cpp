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

}  // namespace

class Hl7SyntaxTest : public QObject {
    Q_OBJECT

private slots:
    void classifiesCells_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("roles");
        // t text, n segment name, f field separator, d other delimiter, m marker, p placeholder
        QTest::newRow("header") << QByteArray("MSH|^~\\&|A\xAB\xAC") << "nnnfddddftmm";
        QTest::newRow("segment") << QByteArray("PID|1||A^B~C") << "nnnftfftdtdt";
        QTest::newRow("framed header") << QByteArray("\x87MSH|^") << "mnnnfd";
        QTest::newRow("lower case is no name") << QByteArray("pid|1") << "tttft";
        QTest::newRow("short line") << QByteArray("PI") << "tt";
        QTest::newRow("digits in a name") << QByteArray("ZP1|") << "nnnf";
        QTest::newRow("controls") << QByteArray("A\x01\x7F\x81\n\r\t ", 8) << "tppppppt";
        QTest::newRow("file separator marker") << QByteArray("\xB6") << "m";
    }
    void classifiesCells() {
        QFETCH(QByteArray, line);
        QFETCH(QString, roles);
        std::vector<CellRole> out;
        ClassifyCells(line.toStdString(), Delimiters{}, 0, line.size(), out);
        QCOMPARE(RoleLetters(out), roles);
    }

    void classifiesOnlyTheColumnsAsked() {
        std::vector<CellRole> out;
        ClassifyCells("PID|1^2", Delimiters{}, 3, 6, out);
        QCOMPARE(RoleLetters(out), QString("ftd"));
        ClassifyCells("PID", Delimiters{}, 5, 9, out);  // past the end: nothing
        QVERIFY(out.empty());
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
            ReadHeaderDelimiters("\x87"
                                 "BHS|^~|x",
                                 delimiters));  // fewer than four
        QCOMPARE(delimiters.field, '|');
        QCOMPARE(delimiters.others, std::string("^~"));
        QVERIFY(ReadHeaderDelimiters("FHS|^~\\&|", delimiters));
        QCOMPARE(delimiters.others, std::string("^~\\&"));

        std::vector<CellRole> out;
        QVERIFY(ReadHeaderDelimiters("MSH#$%*@", delimiters));
        ClassifyCells("OBX#1$2|3", delimiters, 0, 9, out);
        QCOMPARE(RoleLetters(out), QString("nnnftdttt"));
    }
};

QTEST_MAIN(Hl7SyntaxTest)
#include "tst_hl7_syntax.moc"
