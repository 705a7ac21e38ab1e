// UTF-8 in the editor, through real keys and clicks: the caret and selections step over whole
// characters, a wide character takes two cells, an invalid byte one; typed and pasted text is
// stored in the view's encoding; the offsets stay bytes.

#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include "editor/cell_font.h"
#include "editor_test_support.h"

using namespace segvane::editor;
using namespace segvane::editor::testing;
using segvane::core::TextEncoding;

namespace {

using Lines = std::vector<std::string>;

// "a", "ö" (2 bytes), "€" (3), "😀" (4, wide), an invalid byte, "中" (3, wide), "b"; character
// starts at bytes 0, 1, 3, 6, 10, 11, 14 and the end at 15; cells 0, 1, 2, 3, 5, 6, 8 and 9.
const std::string kMixed =
    "a\xC3\xB6\xE2\x82\xAC\xF0\x9F\x98\x80\xFF\xE4\xB8\xAD"
    "b";
const std::vector<Offset> kStarts = {0, 1, 3, 6, 10, 11, 14, 15};

std::unique_ptr<MessageEditor> ShowUtf8(const Lines& lines) {
    auto editor = ShowEditor(lines);
    if (editor) editor->setEncoding(TextEncoding::Utf8);
    return editor;
}

void TypeUnicode(MessageEditor& editor, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(&editor, &press);
    QApplication::sendEvent(&editor, &release);
}

QPoint AtX(const MessageEditor& editor, Offset offset, qreal cellsIn) {
    const QRect cell = editor.cellRect(offset);
    const qreal x = editor.cellRect(0).left() +
                    (static_cast<qreal>(editor.view().ColumnOfOffset(offset)) + cellsIn) *
                        editor.cellFont().cellWidth();
    return InWindow(editor, QPoint(static_cast<int>(x), cell.center().y()));
}

}  // namespace

class EditorUtf8Test : public QObject {
    Q_OBJECT

private slots:
    void init() { QApplication::setCursorFlashTime(0); }

    void arrowsStepOverWholeCharacters() {
        auto editor = ShowUtf8({kMixed, "\xE4\xB8\xAD\xE6\x96\x87x", "abcdef"});
        QVERIFY(editor);
        for (std::size_t k = 1; k < kStarts.size(); ++k) {
            QTest::keyClick(editor.get(), Qt::Key_Right);
            QCOMPARE(editor->view().Caret(), kStarts[k]);
        }
        for (std::size_t k = kStarts.size() - 1; k-- > 0;) {
            QTest::keyClick(editor.get(), Qt::Key_Left);
            QCOMPARE(editor->view().Caret(), kStarts[k]);
        }
        editor->setSelStart(3);
        QTest::keyClick(editor.get(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(editor->view().SelectedText(), std::string("\xE2\x82\xAC"));
        // The panel's numbers count bytes: the selection of one character is three long.
        QCOMPARE(editor->selLength(), 3);

        // Up and Down keep the cell column: "中文x" starts at 17, "abcdef" at 26.
        editor->setSelStart(17 + 3);  // after 中, cell 2
        QTest::keyClick(editor.get(), Qt::Key_Down);
        QCOMPARE(editor->view().Caret(), 26 + 2);
        QTest::keyClick(editor.get(), Qt::Key_Right);  // cell 3, inside 文 on the line above
        QTest::keyClick(editor.get(), Qt::Key_Up);
        QCOMPARE(editor->view().Caret(), 17 + 3);  // the start of 文
        QTest::keyClick(editor.get(), Qt::Key_End);
        QCOMPARE(editor->view().Caret(), 17 + 7);
    }

    void backspaceAndDeleteTakeWholeCharacters() {
        auto editor = ShowUtf8({kMixed});
        QVERIFY(editor);
        editor->setSelStart(15);
        for (std::size_t k = kStarts.size() - 1; k-- > 0;) {
            QTest::keyClick(editor.get(), Qt::Key_Backspace);
            QCOMPARE(LineOf(*editor, 0), kMixed.substr(0, static_cast<std::size_t>(kStarts[k])));
        }
        QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);  // all back, one by one
        while (editor->view().CanUndo())
            QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(LineOf(*editor, 0), kMixed);
        editor->setSelStart(0);
        for (std::size_t k = 1; k < kStarts.size(); ++k) {
            QTest::keyClick(editor.get(), Qt::Key_Delete);
            QCOMPARE(LineOf(*editor, 0), kMixed.substr(static_cast<std::size_t>(kStarts[k])));
        }
        editor->view().Check();
    }

    void aWideCharacterTakesTwoCellsAndAnInvalidByteOne() {
        auto editor = ShowUtf8({kMixed, "caret"});
        QVERIFY(editor);
        editor->setSelStart(editor->view().TextEnd());
        const qreal cell = editor->cellFont().cellWidth();
        const auto cellsBetween = [&](Offset from, Offset to) {
            return (editor->cellRect(to).left() - editor->cellRect(from).left()) / cell;
        };
        QVERIFY(qAbs(cellsBetween(11, 14) - 2) < 0.2);  // 中
        QVERIFY(qAbs(cellsBetween(6, 10) - 2) < 0.2);   // 😀
        QVERIFY(qAbs(cellsBetween(10, 11) - 1) < 0.2);  // the invalid byte
        QVERIFY(qAbs(editor->cellRect(11).width() - 2 * cell) <= 1);
        // Every cell shows something: the wide glyph (or a box), the invalid byte's hex box.
        const QImage image = editor->viewport()->grab().toImage();
        const QColor background = editor->palette().color(QPalette::Active, QPalette::Base);
        for (const Offset offset : {Offset{6}, Offset{10}, Offset{11}}) {
            const QRect r = editor->cellRect(offset);
            int ink = 0;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x)
                    ink += image.pixelColor(x, y) != background;
            }
            QVERIFY2(ink > 3, qPrintable(QStringLiteral("nothing drawn at %1").arg(offset)));
        }
        // A click goes to the nearer edge of the wide character, never inside it.
        QTest::mouseClick(editor->windowHandle(), Qt::LeftButton, {}, AtX(*editor, 11, 0.7));
        QCOMPARE(editor->view().Caret(), 11);
        QTest::mouseClick(editor->windowHandle(), Qt::LeftButton, {}, AtX(*editor, 11, 1.3));
        QCOMPARE(editor->view().Caret(), 14);
        // A drag selects whole characters.
        QTest::mousePress(editor->windowHandle(), Qt::LeftButton, {}, AtX(*editor, 1, 0.2));
        QTest::mouseMove(editor->windowHandle(), AtX(*editor, 6, 1.2));
        QTest::mouseRelease(editor->windowHandle(), Qt::LeftButton, {}, AtX(*editor, 6, 1.2));
        QCOMPARE(editor->view().SelectedText(), kMixed.substr(1, 9));  // ö € 😀
    }

    void doubleClickSelectsAWordOfAnyScript() {
        // PID|1||Шрёдер^中文
        const std::string line =
            "PID|1||\xD0\xA8\xD1\x80\xD1\x91\xD0\xB4\xD0\xB5\xD1\x80^\xE4\xB8\xAD\xE6\x96\x87";
        auto editor = ShowUtf8({line});
        QVERIFY(editor);
        QTest::mouseDClick(editor->windowHandle(), Qt::LeftButton, {},
                           InWindow(*editor, CellCentre(*editor, 11)));
        QCOMPARE(editor->view().SelectedText(), line.substr(7, 12));
        QTest::mouseDClick(editor->windowHandle(), Qt::LeftButton, {},
                           InWindow(*editor, CellCentre(*editor, 23)));
        QCOMPARE(editor->view().SelectedText(), line.substr(20, 6));
    }

    // Typing and pasting store the view's encoding; Windows-1252 refuses what it has no byte for.
    void typesAndPastesInEitherEncoding() {
        auto editor = ShowUtf8({"PID|"});
        QVERIFY(editor);
        QStringList notices;
        connect(editor.get(), &MessageEditor::notice,
                [&notices](const QString& message) { notices << message; });
        editor->setSelStart(4);
        TypeUnicode(*editor, QString::fromUtf8("Zo\u00EB\u03A9\u4E2D\U0001F600"));
        QGuiApplication::clipboard()->setText(QString::fromUtf8("^Schr\u00F6der\n\u0416"));
        QTest::keyClick(editor.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(AllLines(*editor),
                 (Lines{"PID|Zo\xC3\xAB\xCE\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80^Schr\xC3\xB6"
                        "der\r",
                        "\xD0\x96"}));
        QVERIFY(notices.isEmpty());

        // Copy gives the characters, not the bytes read as Windows-1252.
        editor->select(4, 17);
        QTest::keyClick(editor.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString::fromUtf8("Zo\u00EB\u03A9\u4E2D\U0001F600"));

        editor->setEncoding(TextEncoding::Windows1252);
        editor->setSelStart(editor->view().TextEnd());
        TypeUnicode(*editor, QString::fromUtf8("\u00F6"));
        TypeUnicode(*editor, QString::fromUtf8("\u03A9"));
        QGuiApplication::clipboard()->setText(QString::fromUtf8("\u4E2D"));
        QTest::keyClick(editor.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(LineOf(*editor, 1), std::string("\xD0\x96\xF6"));
        QCOMPARE(notices.size(), 2);
        QVERIFY(notices[0].contains(QStringLiteral("U+03A9")));
        QVERIFY(notices[1].contains(QStringLiteral("U+4E2D")));
    }

    void switchingTheEncodingKeepsTheBytes() {
        auto editor = ShowEditor({kMixed});
        QVERIFY(editor);
        QSignalSpy changes(editor.get(), &MessageEditor::encodingChanged);
        editor->setSelStart(8);  // inside 😀, as Windows-1252 allows
        const qreal cell = editor->cellFont().cellWidth();
        const auto cellsTo = [&](Offset offset) {
            return (editor->cellRect(offset).left() - editor->cellRect(0).left()) / cell;
        };
        QVERIFY(qAbs(cellsTo(15) - 15) < 0.2);
        editor->setEncoding(TextEncoding::Utf8);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.front().front().value<TextEncoding>(), TextEncoding::Utf8);
        QCOMPARE(editor->view().Caret(), 6);
        QCOMPARE(LineOf(*editor, 0), kMixed);
        QVERIFY(qAbs(cellsTo(15) - 9) < 0.2);
        editor->setEncoding(TextEncoding::Utf8);  // no change, no signal
        QCOMPARE(changes.size(), 1);
    }

    // Painting in the middle of a long UTF-8 line finds the visible characters' bytes.
    void paintsTheVisibleColumnsOfAHugeUtf8Line() {
        std::string half;
        while (half.size() < 2'000'000) half += "ab\xC3\xB6\xE4\xB8\xAD|";
        const auto middle = static_cast<Offset>(half.size());  // a CR between the halves
        const std::string line = half + "\r" + half;
        auto editor = ShowUtf8({line + "\r", "x"});
        QVERIFY(editor);
        editor->setSelStart(middle - 8);
        const QImage image = editor->viewport()->grab().toImage();
        const QColor background = editor->palette().color(QPalette::Active, QPalette::Base);
        const auto corner = [&](Offset offset) {
            return image.pixelColor(editor->cellRect(offset).topLeft() + QPoint(1, 1));
        };
        QVERIFY(editor->viewport()->rect().contains(editor->cellRect(middle)));
        QVERIFY(corner(middle) != background);  // the marker's faint box
        QCOMPARE(corner(middle - 1), background);
        QCOMPARE(corner(middle + 1), background);
    }
};

QTEST_MAIN(EditorUtf8Test)
#include "tst_editor_utf8.moc"
