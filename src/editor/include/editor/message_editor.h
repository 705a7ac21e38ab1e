#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/key_commands.h"
#include "text/message_view.h"
#include "text/text_encoding.h"
#include "text/types.h"

class QMenu;

namespace segvane::editor {

class CellFont;

// What moved the caret: the user's keys, mouse or input method in the editor; the program (find,
// Go to, a dock, undo from a menu, a changed encoding); or new content (a load).
enum class CaretOrigin { Input, Program, NewContent };

// A fixed-pitch editor over a core::MessageView: one character, one cell (two for East Asian wide
// characters), read from the bytes in the view's encoding (Windows-1252 or UTF-8), with HL7
// delimiters and markers in colour. Only the visible lines, and in each only the visible columns,
// are ever painted; the scroll bars count lines and columns.
//
// The key and mouse signals are emitted after the editor has handled the event itself, so a
// handler sees the caret at the pointer and, at the second press of a double click, the word
// already selected.
class MessageEditor : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit MessageEditor(QWidget* parent = nullptr);
    ~MessageEditor() override;

    // The model, to read. Every change goes through the calls below, which keep the widget up to
    // date.
    const core::MessageView& view() const { return view_; }

    // New content, shown from the top left with the caret at the start, as a freshly opened file:
    // a loaded file (unmodified), lines the program made (modified: no file holds them), or
    // nothing (a new, unmodified document).
    void setView(core::MessageView&& view);
    void setLines(const std::vector<std::string>& lines);
    void clear();
    // The file's content anew (it changed on disk), unmodified: the caret stays on its line and
    // column where they still exist, and the text stays scrolled as it was. viewReplaced.
    void reloadView(core::MessageView&& view);
    // Bytes the file gained, taken into the unmodified view by `grow` (it tells what changed):
    // also while read-only, and the text stays unmodified. The selection and scrolling stay,
    // except that with keepCaretAtEnd a caret at the end of the text stays at the new end, in
    // view. textChanged.
    void takeFileGrowth(
        const std::function<std::optional<core::TextChange>(core::MessageView&)>& grow,
        bool keepCaretAtEnd);

    // Whether the text differs from the file's: after an edit, until undo or redo returns to the
    // text last loaded or marked saved.
    bool isModified() const { return view_.IsModified(); }
    void markSaved();
    // Read-only: the caret moves and text can be selected and copied, but no edit of any origin
    // (keys, menus, applyEdit) changes it; an edit tried is refused with `reason` as a notice.
    void setReadOnly(bool readOnly, const QString& reason = {});
    bool isReadOnly() const { return readOnly_; }
    // Whether an edit may go in now; when not, the notice says why.
    bool acceptsEdits();
    // How the bytes are read as characters: for drawing, the caret and typing. Changing it keeps
    // the bytes; new content comes in the encoding of its view.
    core::TextEncoding encoding() const { return view_.Encoding(); }
    void setEncoding(core::TextEncoding encoding);

    core::Offset selStart() const { return view_.SelStart(); }
    core::Offset selLength() const { return view_.SelLength(); }
    void setSelStart(core::Offset v);   // caret at v, nothing selected, scrolled into view
    void setSelLength(core::Offset n);  // selection selStart..selStart+n, scrolled into view
    void select(core::Offset anchor, core::Offset caret);

    // An edit of the view made by other code (replace all, say), taken in as the editor's own:
    // layout, caret in view, textChanged. `edit` tells what it changed, if anything. Refused
    // (false, nothing run) while the editor is read-only.
    bool applyEdit(const std::function<std::optional<core::TextChange>(core::MessageView&)>& edit);

    // The commands of the keyboard and the context menu.
    void undo();
    void redo();
    void cut();
    void copy() const;
    void paste();
    void deleteSelection();
    void selectAll();
    void zoomIn();
    void zoomOut();
    void resetZoom();
    int zoomSteps() const { return zoomSteps_; }

    // Whether a command of the menus would do anything now: the menus enable their items by it.
    // Delete stands for deleting the selection.
    bool canRun(EditorAction action) const;
    // The context menu with the editing commands, enabled as they apply; the caller owns it.
    QMenu* createContextMenu(QWidget* parent);

    // Geometry, in viewport coordinates.
    const CellFont& cellFont() const { return *cellFont_; }
    QRect cellRect(core::Offset offset) const;  // the cells of the character (or caret) at offset
    core::Offset offsetAt(QPoint pos) const;    // the caret position nearest to pos
    core::Offset firstVisibleLine() const;
    core::Offset firstVisibleColumn() const;
    void ensureCaretVisible();

signals:
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void mouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    // After every edit that changed the text, whatever its origin, before the caret signal of
    // the edit; not for new content (viewReplaced).
    void textChanged(const segvane::core::TextChange& change);
    // Something the user should read in the status bar: typed or pasted text that the file's
    // encoding cannot store, say.
    void notice(const QString& message);
    void modificationChanged(bool modified);
    // After every move of the caret or the selection, by anyone: the one signal to follow it.
    void caretMoved(segvane::editor::CaretOrigin origin);
    void viewReplaced();  // after setView() or setLines(): the view holds other content
    // The context menu is about to open: a chance to add commands to it. `at` is the offset
    // where it was asked for (under the pointer, or the caret from the keyboard's menu key).
    void contextMenuOpening(QMenu* menu, segvane::core::Offset at);
    // The encoding in use changed: switched, or new content came in another one.
    void encodingChanged(segvane::core::TextEncoding encoding);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    void runCommand(const KeyCommand& command, const QString& text);
    void moveCaret(Motion motion, bool extend);
    void typeText(const QString& text);
    void contentReplaced();
    void afterEdit(const std::optional<core::TextChange>& change);
    void reportModification();
    void reportEncoding();
    void afterCaretMove(bool keepStickyColumn = false);
    void dragTo(QPoint pos);
    void applyFont();
    qreal baseSize() const;  // the unzoomed font size, in points or else in pixels
    void updateLayout();
    void restartBlink();
    core::Offset visibleLines() const;
    core::Offset visibleColumns() const;
    qreal textOrigin() const;

    // Refuses text with a character the encoding cannot store (and says so); else inserts it.
    void insertLines(const std::vector<std::string>& lines, std::optional<char32_t> refused,
                     std::string_view terminator = {});

    core::MessageView view_;
    std::unique_ptr<CellFont> cellFont_;
    QFont baseFont_;
    int zoomSteps_ = 0;
    int zoomWheelDelta_ = 0;  // Ctrl+wheel turning not yet zoomed, less than a notch
    bool readOnly_ = false;
    QString readOnlyReason_;
    int inputDepth_ = 0;  // > 0 while a key, mouse or input method event is handled
    bool reportedModified_ = false;
    core::TextEncoding reportedEncoding_ = core::TextEncoding::Windows1252;
    core::Offset stickyColumn_ = 0;

    enum class Drag { None, Characters, Words };
    Drag drag_ = Drag::None;
    core::Offset wordAnchorStart_ = 0;  // the word a double-click drag started on
    core::Offset wordAnchorEnd_ = 0;
    QPoint dragPos_;
    QBasicTimer dragScrollTimer_;

    QBasicTimer blinkTimer_;
    bool caretShown_ = true;
};

}  // namespace segvane::editor
