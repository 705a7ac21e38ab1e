// What the editor draws: glyphs of every kind of byte, colours, scrolling and the font.

#include <QFontInfo>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QVector3D>

#include "editor/cell_font.h"
#include "editor_test_support.h"
#include "editor/line_painter.h"

using namespace segvane::editor;
using namespace segvane::editor::testing;

namespace {

QImage Render(MessageEditor& editor) {
    return editor.viewport()->grab().toImage();
}

QColor Background(const MessageEditor& editor) {
    return editor.palette().color(QPalette::Active, QPalette::Base);
}

// Pixels of the cell at offset that differ from the background.
int InkInCell(const QImage& image, const MessageEditor& editor, Offset offset) {
    const QRect cell = editor.cellRect(offset).intersected(image.rect());
    const QRgb background = Background(editor).rgb();
    int ink = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) ink += image.pixel(x, y) != background;
    }
    return ink;
}

// The pixel of the cell that stands out most from the background: the glyph's own colour.
QColor StrongestInk(const QImage& image, const MessageEditor& editor, Offset offset) {
    const QRect cell = editor.cellRect(offset).intersected(image.rect());
    const QColor background = Background(editor);
    QColor strongest = background;
    int best = -1;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int distance = qAbs(c.red() - background.red()) +
                                 qAbs(c.green() - background.green()) +
                                 qAbs(c.blue() - background.blue());
            if (distance > best) best = distance, strongest = c;
        }
    }
    return strongest;
}

// True when the glyph is drawn in colour: its strongest pixel leans the same way.
bool DrawnIn(const QColor& ink, const QColor& expected) {
    auto lean = [](const QColor& c) {
        return QVector3D(c.redF(), c.greenF(), c.blueF()) - QVector3D(1, 1, 1) * c.valueF();
    };
    return (lean(ink) - lean(expected)).length() < 0.35;
}

}  // namespace

class EditorPaintingTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QApplication::setCursorFlashTime(0); }  // a caret that stays put

    void drawsMarkersAndPlaceholders_data() {
        QTest::addColumn<QByteArray>("byte");
        QTest::newRow("CR as «") << QByteArray("\r");
        QTest::newRow("LF as ¬") << QByteArray("\n");
        QTest::newRow("FF as †") << QByteArray("\f");
        QTest::newRow("VT as ‡") << QByteArray("\v");
        QTest::newRow("FS as ¶") << QByteArray("\x1C");
        QTest::newRow("data «") << QByteArray("\xAB");
        QTest::newRow("data ¶") << QByteArray("\xB6");
        QTest::newRow("NUL") << QByteArray(1, '\0');
        QTest::newRow("SOH") << QByteArray("\x01");
        QTest::newRow("tab") << QByteArray("\t");
        QTest::newRow("DEL") << QByteArray("\x7F");
        QTest::newRow("unassigned 0x81") << QByteArray("\x81");
        QTest::newRow("unassigned 0x9D") << QByteArray("\x9D");
        QTest::newRow("soft hyphen") << QByteArray("\xAD");
    }
    void drawsMarkersAndPlaceholders() {
        QFETCH(QByteArray, byte);
        // The byte between two blanks, the caret far away on the next line.
        const std::string line = "x  " + byte.toStdString() + "  x";
        auto editor = ShowEditor({line, "caret here"});
        QVERIFY(editor);
        editor->setSelStart(editor->view().TextEnd());
        const QImage image = Render(*editor);
        QCOMPARE(InkInCell(image, *editor, 1), 0);  // a blank cell stays blank
        QVERIFY2(InkInCell(image, *editor, 3) > 3, "the byte's cell is blank");
        QCOMPARE(editor->view().LineCount(), 2);  // the byte stayed inside its line
    }

    void tellsPlaceholdersApart() {
        // Each placeholder shows which byte it stands for, whether a font has the control
        // pictures or the editor draws the byte's hex digits.
        auto editor = ShowEditor({std::string("\x01 \x02 \x1F \x81", 7), "caret"});
        QVERIFY(editor);
        editor->setSelStart(editor->view().TextEnd());
        const QImage image = Render(*editor);
        auto cell = [&](Offset offset) { return image.copy(editor->cellRect(offset)); };
        QVERIFY(cell(0) != cell(2));
        QVERIFY(cell(2) != cell(4));
        QVERIFY(cell(4) != cell(6));
    }

    void coloursFollowTheMessageDelimiters() {
        // The header declares # as field separator and $%*@ as the others; the next segment uses
        // them, so its | is plain text.
        auto editor = ShowEditor({"MSH#$%*@#A\r", "PID#1$2|x\xAB"});
        QVERIFY(editor);
        editor->clearFocus();
        const QImage image = Render(*editor);
        const EditorColours colours =
            EditorColours::FromPalette(editor->palette(), QPalette::Inactive);
        const Offset pid = editor->view().LineStart(1);
        struct Expect {
            Offset offset;
            CellRole role;
        };
        const Expect expected[] = {
            {0, CellRole::SegmentName},
            {3, CellRole::FieldSeparator},
            {4, CellRole::Delimiter},
            {9, CellRole::Text},
            {10, CellRole::Marker},
            {pid + 1, CellRole::SegmentName},
            {pid + 3, CellRole::FieldSeparator},
            {pid + 5, CellRole::Delimiter},
            {pid + 7, CellRole::Text},
            {pid + 9, CellRole::Text},  // a byte of the CR marker's value is text
        };
        for (const Expect& e : expected) {
            const QColor ink = StrongestInk(image, *editor, e.offset);
            QVERIFY2(
                DrawnIn(ink, colours.role(e.role)),
                qPrintable(QStringLiteral("offset %1 drawn in %2").arg(e.offset).arg(ink.name())));
        }
        // A marker stands on a faint box, so that it does not rely on colour alone; the data byte
        // of the same glyph does not.
        const auto corner = [&](Offset offset) {
            return image.pixelColor(editor->cellRect(offset).topLeft() + QPoint(1, 1));
        };
        QVERIFY(corner(10) != colours.background);
        QCOMPARE(corner(pid + 9), colours.background);
        // The roles differ in colour, or the checks above would prove nothing.
        QVERIFY(!DrawnIn(colours.role(CellRole::FieldSeparator), colours.role(CellRole::Text)));
        QVERIFY(!DrawnIn(colours.role(CellRole::Delimiter), colours.role(CellRole::Marker)));
    }

    void glyphsStayInsideTheirLine() {
        // Underscores and descenders over a blank line, at several sizes: the blank line stays
        // blank, or the glyphs would run into the next line and under its selection.
        auto editor = ShowEditor({"_gjpqy|_", "        ", "caret"});
        QVERIFY(editor);
        editor->setSelStart(editor->view().TextEnd());
        for (int step = 0; step < 6; ++step) {
            const QImage image = Render(*editor);
            for (Offset column = 0; column < 8; ++column) {
                QVERIFY2(InkInCell(image, *editor, 10 + column) == 0,
                         qPrintable(QStringLiteral("column %1 at zoom step %2 has ink below it")
                                        .arg(column)
                                        .arg(step)));
            }
            QVERIFY(InkInCell(image, *editor, 0) > 0);  // the underscore is drawn at all
            editor->zoomIn();
        }
    }

    void selectionIsDrawnAcrossLineBreaks() {
        auto editor = ShowEditor({"ab", "cd"});
        QVERIFY(editor);
        editor->select(1, 5);  // "b", the break, "c"
        const QImage image = Render(*editor);
        const QColor highlight = editor->palette().color(QPalette::Active, QPalette::Highlight);
        auto filled = [&](Offset offset) {
            return image.pixelColor(editor->cellRect(offset).topLeft() + QPoint(1, 1)) == highlight;
        };
        QVERIFY(!filled(0));
        QVERIFY(filled(1));
        QVERIFY(filled(2));  // the line break's cell
        QVERIFY(filled(4));
        QVERIFY(!filled(5));
    }

    void paintsTheVisibleColumnsOfAHugeLine() {
        const Offset middle = 5'000'000;
        std::string line(10'000'000, 'a');
        line[middle] = '\f';
        auto editor = ShowEditor({line});
        QVERIFY(editor);
        editor->setSelStart(middle - 2);  // the caret in view, but not over the cells checked
        QVERIFY(editor->firstVisibleColumn() <= middle);
        QVERIFY(editor->cellRect(middle).right() < editor->viewport()->width());
        const QImage image = Render(*editor);
        const EditorColours colours =
            EditorColours::FromPalette(editor->palette(), QPalette::Active);
        QVERIFY(DrawnIn(StrongestInk(image, *editor, middle), colours.role(CellRole::Marker)));
        QVERIFY(DrawnIn(StrongestInk(image, *editor, middle + 1), colours.role(CellRole::Text)));
    }

    void scrollBarsCountLinesAndColumns() {
        std::vector<std::string> lines(1000, std::string(10, 'x'));
        lines[500].resize(300, 'x');
        auto editor = ShowEditor(lines);
        QVERIFY(editor);
        QCOMPARE(editor->verticalScrollBar()->maximum() + editor->verticalScrollBar()->pageStep(),
                 1000);
        const int columns = editor->horizontalScrollBar()->pageStep();
        QCOMPARE(editor->horizontalScrollBar()->maximum(), 300 + 1 - columns);
    }

    void newContentIsShownFromTheTop() {
        std::vector<std::string> lines(500, std::string(300, 'x'));
        auto editor = ShowEditor(lines);
        QVERIFY(editor);
        editor->setSelStart(editor->view().TextEnd());
        QVERIFY(editor->firstVisibleLine() > 0 && editor->firstVisibleColumn() > 0);
        editor->setLines(std::vector<std::string>(400, "OBX|1|TX|"));
        QCOMPARE(editor->firstVisibleLine(), 0);
        QCOMPARE(editor->firstVisibleColumn(), 0);
        QCOMPARE(editor->horizontalScrollBar()->maximum(), 0);  // the long lines are gone
    }

    void keepsTheCaretInView() {
        std::vector<std::string> lines;
        for (int i = 0; i < 1000; ++i) lines.push_back("line " + std::to_string(i));
        lines[0] = std::string(1000, 'x');
        auto editor = ShowEditor(lines);
        QVERIFY(editor);
        auto caretVisible = [&] {
            return editor->viewport()->rect().contains(editor->cellRect(editor->view().Caret()));
        };
        QTest::keyClick(editor.get(), Qt::Key_End, Qt::ControlModifier);
        QVERIFY(caretVisible());
        QVERIFY(editor->firstVisibleLine() > 900);
        editor->setSelStart(editor->view().LineStart(400));
        QVERIFY(caretVisible());
        QTest::keyClick(editor.get(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(editor->firstVisibleLine(), 0);
        QTest::keyClick(editor.get(), Qt::Key_End);  // sideways as well
        QVERIFY(caretVisible());
        QVERIFY(editor->firstVisibleColumn() > 900);
        QTest::keyClicks(editor.get(), "abc");
        QVERIFY(caretVisible());
        QTest::keyClick(editor.get(), Qt::Key_Home);
        QCOMPARE(editor->firstVisibleColumn(), 0);
    }

    void usesAFixedPitchFontAndZooms() {
        auto editor = ShowEditor({"MSH|"});
        QVERIFY(editor);
        QVERIFY(QFontInfo(editor->cellFont().font()).fixedPitch());
        const int height = editor->cellFont().lineHeight();
        QTest::keyClick(editor.get(), Qt::Key_Plus, Qt::ControlModifier);
        QTest::keyClick(editor.get(), Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(editor->cellFont().lineHeight() > height);
        QTest::keyClick(editor.get(), Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(editor->zoomSteps(), 1);
        QTest::keyClick(editor.get(), Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(editor->cellFont().lineHeight(), height);
    }
};

QTEST_MAIN(EditorPaintingTest)
#include "tst_editor_painting.moc"
