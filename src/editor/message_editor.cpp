/*
 * Shows a core::MessageView in a scroll area as a grid of fixed-width cells, one row per line, and
 * turns keys, input-method text, mouse and wheel events into caret moves and edits. The scroll
 * bars' values are the first visible line and column, and geometry (cellRect, offsetAt) and
 * paintEvent derive every position from them and from cellFont_. Every edit goes through afterEdit
 * and every caret move through afterCaretMove, which keep the layout, caret visibility, blink and
 * signals in order. reportModification and reportEncoding emit only when the state differs from
 * what was last reported. inputDepth_, raised by InputScope in the event handlers, tells listeners
 * whether a caret move came from the user.
 */
#include "editor/message_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

#include "editor/caret_motion.h"
#include "editor/cell_font.h"
#include "editor/clipboard_text.h"
#include "editor/hl7_syntax.h"
#include "editor/line_painter.h"
#include "editor/visible_line.h"

namespace segvane::editor {

using core::Offset;

namespace {

constexpr int kTextMargin = 2;     // pixels between the frame and column 0
constexpr int kDragScrollMs = 50;  // repeat of the scrolling while a drag is outside the view

// Marks the caret moves made while it lives as the user's input.
class InputScope {
public:
    explicit InputScope(int& depth) : depth_(depth) { ++depth_; }
    ~InputScope() { --depth_; }
    // Copying is forbidden so that no copy can lower the depth a second time.
    InputScope(const InputScope&) = delete;
    InputScope& operator=(const InputScope&) = delete;

private:
    int& depth_;
};
constexpr Offset kHeaderLookBack = 5000;  // lines searched upwards for the governing MSH
// The zoomed size is kept within 4..96, in points, or in pixels when the base font is sized in
// pixels.
constexpr int kMinPointSize = 4;
constexpr int kMaxPointSize = 96;

int ToInt(Offset v) {
    // The scroll-bar API takes int, so values are clamped: a negative value such as lineCount -
    // rows on a short text becomes 0.
    return static_cast<int>(std::clamp<Offset>(v, 0, INT_MAX));
}

// The delimiters in force at line: those of the nearest header segment above it.
core::HeaderDeclaration DelimitersAbove(const core::MessageView& view, Offset line) {
    core::HeaderDeclaration delimiters;
    const Offset stop = std::max<Offset>(0, line - kHeaderLookBack);
    for (Offset i = line - 1; i >= stop; --i) {
        // A true result ends the search at the nearest header found.
        if (ReadHeaderDelimiters(view.LinePart(i, 0, kLineHeadLength), delimiters)) break;
    }
    return delimiters;
}

}  // namespace

MessageEditor::MessageEditor(QWidget* parent) : QAbstractScrollArea(parent) {
    // StrongFocus lets the editor take focus from both Tab and clicks; the input-method attribute
    // is needed to receive composed text.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    // Opaque painting is possible because paintEvent fills the whole update rectangle with the
    // background itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(CellFont::defaultFont());
    // baseFont_ is the unzoomed font; applyFont adds zoomSteps_ to its size.
    baseFont_ = font();
    applyFont();
}

MessageEditor::~MessageEditor() = default;

// --- Model ------------------------------------------------------------------------------------

void MessageEditor::setEncoding(core::TextEncoding encoding) {
    // An unchanged encoding does nothing and emits nothing.
    if (encoding == view_.Encoding()) return;
    view_.SetEncoding(encoding);
    afterCaretMove();
    reportEncoding();
}

void MessageEditor::reportEncoding() {
    // encodingChanged is emitted only when the encoding differs from the last one reported.
    if (view_.Encoding() == reportedEncoding_) return;
    reportedEncoding_ = view_.Encoding();
    emit encodingChanged(reportedEncoding_);
}

void MessageEditor::setView(core::MessageView&& view) {
    view_ = std::move(view);
    // A view that is set as a whole counts as saved.
    view_.MarkSaved();
    contentReplaced();
}

void MessageEditor::setLines(const std::vector<std::string>& lines) {
    view_.Clear();
    // Each string becomes one line, in order.
    for (const std::string& line : lines) view_.AppendLine(line);
    contentReplaced();
}

void MessageEditor::clear() {
    // Clearing installs an empty view through setView, so it is also marked saved.
    setView(core::MessageView());
}

void MessageEditor::reloadView(core::MessageView&& view) {
    // The caret's line and its byte column in that line are taken from the old view, to be
    // restored in the new one.
    const Offset line = view_.LineOfOffset(view_.Caret());
    const Offset column = view_.Caret() - view_.LineStart(line);
    const int top = verticalScrollBar()->value();
    const int left = horizontalScrollBar()->value();
    view_ = std::move(view);
    view_.MarkSaved();
    const Offset kept = std::clamp<Offset>(line, 0, std::max<Offset>(view_.LineCount() - 1, 0));
    // The column is clamped to the line's length; for example, column 12 on a 5-byte line puts the
    // caret at the line's end.
    const Offset caret = view_.LineStart(kept) + std::min(column, view_.LineLength(kept));
    view_.Select(caret, caret);
    // updateLayout sets the new scroll ranges first, so the restored scroll values are bounded by
    // them.
    updateLayout();
    verticalScrollBar()->setValue(top);
    horizontalScrollBar()->setValue(left);
    stickyColumn_ = CaretColumn(view_);
    viewport()->update();
    reportModification();
    emit viewReplaced();
    reportEncoding();
    emit caretMoved(CaretOrigin::NewContent);
}

void MessageEditor::takeFileGrowth(
    const std::function<std::optional<core::TextChange>(core::MessageView&)>& grow,
    bool keepCaretAtEnd) {
    // The caret follows the growth only when it sits at the very end with nothing selected.
    const bool follow =
        keepCaretAtEnd && view_.SelLength() == 0 && view_.Caret() == view_.TextEnd();
    const std::optional<core::TextChange> change = grow(view_);
    // With no change nothing else happens, not even MarkSaved.
    if (!change) return;
    // The growth comes from the file, so the view still matches what is saved.
    view_.MarkSaved();
    updateLayout();
    viewport()->update();
    // The text change is reported before the caret signal, so listeners update before following
    // the caret.
    emit textChanged(*change);
    reportModification();
    reportEncoding();
    if (follow) {
        view_.SetSelStart(view_.TextEnd());
        afterCaretMove();
    } else {
        // The caret stays, but what it is in (the message, its count) may have grown.
        emit caretMoved(CaretOrigin::NewContent);
    }
}

void MessageEditor::contentReplaced() {
    // The caret goes to offset 0 and the scroll position to the top left.
    view_.SetSelStart(0);
    updateLayout();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    stickyColumn_ = 0;
    viewport()->update();
    reportModification();
    emit viewReplaced();
    reportEncoding();
    emit caretMoved(CaretOrigin::NewContent);
}

void MessageEditor::markSaved() {
    view_.MarkSaved();
    reportModification();
}

void MessageEditor::reportModification() {
    // modificationChanged is emitted only when the modified state differs from the last one
    // reported.
    if (view_.IsModified() == reportedModified_) return;
    reportedModified_ = view_.IsModified();
    emit modificationChanged(reportedModified_);
}

void MessageEditor::setReadOnly(bool readOnly, const QString& reason) {
    // Only the flags are stored; acceptsEdits and canRun refuse edits later.
    readOnly_ = readOnly;
    readOnlyReason_ = reason;
}

bool MessageEditor::acceptsEdits() {
    if (!readOnly_) return true;
    // The notice is emitted only when a reason was given.
    if (!readOnlyReason_.isEmpty()) emit notice(readOnlyReason_);
    return false;
}

void MessageEditor::setSelStart(Offset v) {
    view_.SetSelStart(v);
    afterCaretMove();
}

void MessageEditor::setSelLength(Offset n) {
    view_.SetSelLength(n);
    afterCaretMove();
}

void MessageEditor::select(Offset anchor, Offset caret) {
    view_.Select(anchor, caret);
    afterCaretMove();
}

// --- Commands ---------------------------------------------------------------------------------

bool MessageEditor::applyEdit(
    const std::function<std::optional<core::TextChange>(core::MessageView&)>& edit) {
    // A refused edit never calls the edit function and returns false; an accepted one gives
    // afterEdit its change or nullopt.
    if (!acceptsEdits()) return false;
    afterEdit(edit(view_));
    return true;
}

void MessageEditor::undo() {
    if (acceptsEdits()) afterEdit(view_.Undo());
}

void MessageEditor::redo() {
    if (acceptsEdits()) afterEdit(view_.Redo());
}

void MessageEditor::copy() const {
    // An empty selection copies nothing and leaves the clipboard as it is.
    if (view_.SelLength() > 0) {
        QGuiApplication::clipboard()->setMimeData(MimeDataForSelection(view_, view_.Encoding()));
    }
}

void MessageEditor::cut() {
    // cut checks acceptsEdits before copying, so a read-only editor copies nothing on cut.
    if (view_.SelLength() == 0 || !acceptsEdits()) return;
    copy();
    deleteSelection();
}

void MessageEditor::paste() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !acceptsEdits()) return;
    const PastedLines pasted = LinesFromMimeData(*data, view_, view_.Encoding());
    // A single empty line means there is nothing to paste.
    if (pasted.lines.size() == 1 && pasted.lines.front().empty()) return;
    insertLines(pasted.lines, pasted.refused, pasted.terminator);
}

void MessageEditor::insertLines(const std::vector<std::string>& lines,
                                std::optional<char32_t> refused, std::string_view terminator) {
    // One refused character cancels the whole insert, and the notice names that character.
    if (refused) {
        const char32_t character = *refused;
        const QString code =
            QString::number(static_cast<uint>(character), 16).toUpper().rightJustified(4, '0');
        emit notice(tr("Nothing changed: \u201C%1\u201D (U+%2) cannot be stored in %3.")
                        .arg(QString::fromUcs4(&character, 1), code,
                             QString::fromUtf8(core::EncodingName(view_.Encoding()).data())));
        return;
    }
    // The lines replace the selection, joined with the given terminator.
    afterEdit(view_.ReplaceSelection(lines, terminator));
}

void MessageEditor::deleteSelection() {
    if (view_.SelLength() == 0 || !acceptsEdits()) return;
    // Reached only with a non-empty selection.
    afterEdit(view_.DeleteBackward());
}

void MessageEditor::selectAll() {
    select(0, view_.TextEnd());
}

void MessageEditor::zoomIn() {
    // For example, a 10-point base font with 86 steps is at 96; one more step would give 97, above
    // kMaxPointSize, so it is refused.
    if (baseSize() + zoomSteps_ + 1 > kMaxPointSize) return;
    ++zoomSteps_;
    applyFont();
}

void MessageEditor::zoomOut() {
    if (baseSize() + zoomSteps_ - 1 < kMinPointSize) return;
    --zoomSteps_;
    applyFont();
}

qreal MessageEditor::baseSize() const {
    // A font sized in pixels has a point size of -1, so its pixel size is used instead.
    return baseFont_.pointSizeF() > 0 ? baseFont_.pointSizeF() : baseFont_.pixelSize();
}

void MessageEditor::resetZoom() {
    zoomSteps_ = 0;
    applyFont();
}

bool MessageEditor::canRun(EditorAction action) const {
    // Read-only disables every text-changing action before any other check.
    if (readOnly_ && ChangesText(action)) return false;
    const bool selected = view_.SelLength() > 0;
    switch (action) {
        case EditorAction::Undo:
            return view_.CanUndo();
        case EditorAction::Redo:
            return view_.CanRedo();
        case EditorAction::Cut:
        case EditorAction::Copy:
        case EditorAction::Delete:
            return selected;
        case EditorAction::Paste: {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            // Paste is enabled for any clipboard content with at least one format, even though
            // paste may then insert nothing.
            return data != nullptr && !data->formats().isEmpty();
        }
        case EditorAction::SelectAll:
            return view_.TextEnd() > 0;
        default:
            return true;
    }
}

QMenu* MessageEditor::createContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    auto add = [this, menu](const QString& text, const QKeySequence& keys, EditorAction command,
                            const std::function<void()>& run) {
        // The menu owns each action; triggering it runs run with this editor as context.
        QAction* action = menu->addAction(text, this, run);
        action->setShortcut(keys);
        action->setShortcutVisibleInContextMenu(true);
        // The enabled state is computed once, when the menu is built.
        action->setEnabled(canRun(command));
    };
    add(tr("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), EditorAction::Undo, [this] { undo(); });
    add(tr("&Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y), EditorAction::Redo, [this] { redo(); });
    menu->addSeparator();
    add(tr("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X), EditorAction::Cut, [this] { cut(); });
    add(tr("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), EditorAction::Copy, [this] { copy(); });
    add(tr("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), EditorAction::Paste, [this] { paste(); });
    add(tr("&Delete"), QKeySequence(Qt::Key_Delete), EditorAction::Delete,
        [this] { deleteSelection(); });
    menu->addSeparator();
    add(tr("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A), EditorAction::SelectAll,
        [this] { selectAll(); });
    menu->addSeparator();
    add(tr("Zoom &In"), QKeySequence(Qt::CTRL | Qt::Key_Plus), EditorAction::ZoomIn,
        [this] { zoomIn(); });
    add(tr("Zoom &Out"), QKeySequence(Qt::CTRL | Qt::Key_Minus), EditorAction::ZoomOut,
        [this] { zoomOut(); });
    return menu;
}

// --- Geometry ---------------------------------------------------------------------------------

qreal MessageEditor::textOrigin() const {
    return kTextMargin;
}

Offset MessageEditor::visibleLines() const {
    // Only whole rows count, and never fewer than one, even when the viewport is lower than a
    // line.
    return std::max(1, viewport()->height() / cellFont_->lineHeight());
}

Offset MessageEditor::visibleColumns() const {
    const qreal width = viewport()->width() - textOrigin();
    // Whole columns after the margin, at least one.
    return std::max<Offset>(1, static_cast<Offset>(width / cellFont_->cellWidth()));
}

Offset MessageEditor::firstVisibleLine() const {
    return verticalScrollBar()->value();
}

Offset MessageEditor::firstVisibleColumn() const {
    return horizontalScrollBar()->value();
}

QRect MessageEditor::cellRect(Offset offset) const {
    offset = std::clamp<Offset>(offset, 0, view_.TextEnd());
    const Offset line = view_.LineOfOffset(offset);
    const Offset lineEnd = view_.LineStart(line) + view_.LineLength(line);
    // An offset inside the line break: the cells after the line's end.
    const Offset column = view_.ColumnOfOffset(offset) + std::max<Offset>(0, offset - lineEnd);
    // A character's width in cells runs from its column to the next character's; for example,
    // column 4 followed by a character at 6 gives 2. Inside the line break the width is 1.
    const Offset cells =
        offset < lineEnd ? view_.ColumnOfOffset(view_.NextCharacter(offset)) - column : 1;
    const qreal x =
        textOrigin() + static_cast<qreal>(column - firstVisibleColumn()) * cellFont_->cellWidth();
    const int h = cellFont_->lineHeight();
    // A line above the first visible one gets a negative y.
    const auto y = static_cast<int>((line - firstVisibleLine()) * h);
    // x is rounded down and the width up, so the rectangle covers cells with fractional edges.
    return QRect(static_cast<int>(std::floor(x)), y,
                 static_cast<int>(std::ceil(static_cast<qreal>(cells) * cellFont_->cellWidth())),
                 h);
}

Offset MessageEditor::offsetAt(QPoint pos) const {
    // An empty view has only offset 0.
    if (view_.LineCount() == 0) return 0;
    const int h = cellFont_->lineHeight();
    // Rounds the row down for negative y too; with h 16, y -1 and y -16 give row -1, and y -17
    // gives row -2.
    const Offset row = pos.y() >= 0 ? pos.y() / h : -1 - (-pos.y() - 1) / h;
    // Points above or below the text map to the first or last line.
    const Offset line = std::clamp<Offset>(firstVisibleLine() + row, 0, view_.LineCount() - 1);
    const qreal cells = firstVisibleColumn() + (pos.x() - textOrigin()) / cellFont_->cellWidth();
    // A point at or left of column 0 maps to the line's start.
    if (cells <= 0) return view_.LineStart(line);
    // The caret goes to the nearer edge of the character under the pointer.
    const Offset under = view_.OffsetOfColumn(line, static_cast<Offset>(std::floor(cells)));
    const Offset next = view_.NextCharacter(under);
    const Offset first = view_.ColumnOfOffset(under);
    const Offset width = view_.ColumnOfOffset(next) - first;
    // For example, a two-cell character at column 4: a pointer at 5.2 cells is 1.2 in, at least
    // half of 2, so the caret goes after it; at 4.9 the caret goes before it.
    return cells - static_cast<qreal>(first) >= static_cast<qreal>(width) / 2 ? next : under;
}

void MessageEditor::ensureCaretVisible() {
    const Offset caret = view_.Caret();
    const Offset line = view_.LineOfOffset(caret);
    const Offset column = view_.ColumnOfOffset(caret);
    const Offset rows = visibleLines();
    const Offset top = firstVisibleLine();
    if (line < top) {
        verticalScrollBar()->setValue(ToInt(line));
    } else if (line >= top + rows) {
        verticalScrollBar()->setValue(ToInt(line - rows + 1));
    }
    // Horizontally the view jumps a quarter of its width, so typing does not scroll every key.
    const Offset columns = visibleColumns();
    const Offset left = firstVisibleColumn();
    // For example, with 80 columns the jump is 20: a caret reaching column 80 from left 0 sets
    // left to 80 - 80 + 1 + 20 = 21; moving left of the view subtracts 20, and ToInt keeps the
    // result from going below 0.
    const Offset jump = columns / 4;
    if (column < left) {
        horizontalScrollBar()->setValue(ToInt(column - jump));
    } else if (column >= left + columns) {
        horizontalScrollBar()->setValue(ToInt(column - columns + 1 + jump));
    }
}

// --- Layout and font --------------------------------------------------------------------------

void MessageEditor::applyFont() {
    QFont zoomed = baseFont_;
    const qreal size = std::clamp<qreal>(baseSize() + zoomSteps_, kMinPointSize, kMaxPointSize);
    if (baseFont_.pointSizeF() > 0) {
        zoomed.setPointSizeF(size);
    } else {
        // A pixel size is truncated to an int.
        zoomed.setPixelSize(static_cast<int>(size));
    }
    // Every cell dimension comes from cellFont_, so the layout is recomputed and the view
    // repainted.
    cellFont_ = std::make_unique<CellFont>(zoomed);
    updateLayout();
    viewport()->update();
}

void MessageEditor::updateLayout() {
    const Offset rows = visibleLines();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setPageStep(ToInt(rows));
    vertical->setSingleStep(1);
    // The maximum lineCount - rows lets the last line reach the bottom row; when the text fits,
    // ToInt makes the range 0..0.
    vertical->setRange(0, ToInt(view_.LineCount() - rows));
    // One column more than the longest line, for the caret after its last byte.
    const Offset columns = visibleColumns();
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setPageStep(ToInt(columns));
    horizontal->setSingleStep(1);
    // For example, a longest line of 100 bytes with 80 visible columns gives a range of 0..21.
    horizontal->setRange(0, ToInt(view_.LongestLineLength() + 1 - columns));
}

// --- After changes ----------------------------------------------------------------------------

void MessageEditor::afterCaretMove(bool keepStickyColumn) {
    // Vertical moves keep the sticky column, so passing over short lines returns the caret to its
    // earlier column.
    if (!keepStickyColumn) stickyColumn_ = CaretColumn(view_);
    ensureCaretVisible();
    restartBlink();
    viewport()->update();
    // A move counts as input while any InputScope is alive.
    emit caretMoved(inputDepth_ > 0 ? CaretOrigin::Input : CaretOrigin::Program);
}

// Listeners bring their state up to date with the text before they follow the caret into it.
void MessageEditor::afterEdit(const std::optional<core::TextChange>& change) {
    if (change) {
        updateLayout();
        emit textChanged(*change);
    }
    // Even with no change the caret is still shown and reported, and the modification state is
    // checked.
    afterCaretMove();
    reportModification();
}

void MessageEditor::restartBlink() {
    // The caret is shown straight after any move, and its phase is restarted.
    caretShown_ = true;
    const int flashTime = QApplication::cursorFlashTime();
    // A flash time under 2 ms, Qt's 0 for no blinking included, or a lack of focus stops the
    // timer; the caret then stays shown.
    if (flashTime >= 2 && hasFocus()) {
        // The caret toggles every half period.
        blinkTimer_.start(flashTime / 2, this);
    } else {
        blinkTimer_.stop();
    }
}

// --- Painting ---------------------------------------------------------------------------------

void MessageEditor::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const EditorColours colours =
        EditorColours::FromPalette(palette(), hasFocus() ? QPalette::Active : QPalette::Inactive);
    painter.fillRect(event->rect(), colours.background);

    const int h = cellFont_->lineHeight();
    const Offset first = firstVisibleLine();
    // For example, a 50-pixel viewport with h 16 gives 4 rows, including the partly visible
    // fourth, capped at the line count.
    const Offset last = std::min(view_.LineCount(), first + (viewport()->height() + h - 1) / h);
    // One column more than fits wholly: the partly visible one at the right edge.
    LinePainter linePainter(painter, *cellFont_, colours, textOrigin(), firstVisibleColumn(),
                            visibleColumns() + 1);
    const Offset selStart = view_.SelStart();
    const Offset selEnd = selStart + view_.SelLength();
    // Painting starts from the delimiters in force above the first visible line, and each visible
    // line's head may update them for the lines below.
    core::HeaderDeclaration delimiters = DelimitersAbove(view_, first);
    VisibleLine visible;
    for (Offset line = first; line < last; ++line) {
        // Only the head and the visible columns are read: a huge line is never moved or copied.
        const std::string_view head = view_.LinePart(line, 0, kLineHeadLength);
        // A header line in view sets the delimiters for itself and the following lines.
        ReadHeaderDelimiters(head, delimiters);
        ReadVisibleLine(view_, line, linePainter.firstColumn(), linePainter.endColumn(),
                        FindSegmentName(head), delimiters, visible);
        const Offset start = view_.LineStart(line);
        const Offset length = view_.LineLength(line);
        LineSelection selection;
        // The selection is mapped to bytes of this line and clamped to 0..length; for example, a
        // line starting at 100 of length 10 with selection 95..104 gives 0..4.
        selection.first = std::clamp<Offset>(selStart - start, 0, length);
        selection.last = std::clamp<Offset>(selEnd - start, 0, length);
        // The line break counts as selected when the selection spans the line's end; the last line
        // has no break.
        selection.lineBreak =
            line + 1 < view_.LineCount() && selStart <= start + length && selEnd > start + length;
        linePainter.paint(static_cast<int>((line - first) * h), visible, selection);
    }

    // The caret is drawn only in its shown phase and with focus.
    if (caretShown_ && hasFocus()) {
        const QRect cell = cellRect(view_.Caret());
        const int width =
            std::max(1, style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this));
        painter.fillRect(QRect(cell.left(), cell.top(), width, cell.height()), colours.caret);
    }
}

void MessageEditor::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The visible rows and columns depend on the viewport size, so the scroll ranges change with
    // it.
    updateLayout();
}

void MessageEditor::scrollContentsBy(int, int) {
    // The whole viewport is repainted instead of scrolling pixels; paintEvent reads the new
    // position from the scroll bars.
    viewport()->update();
}

// --- Keyboard ---------------------------------------------------------------------------------

bool MessageEditor::event(QEvent* event) {
    // Keys the editor handles itself win over application shortcuts, as in every text editor.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the key as a key press to this editor instead of
        // triggering a shortcut.
        if (CommandForKey(*key).action != EditorAction::None) {
            key->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void MessageEditor::keyPressEvent(QKeyEvent* event) {
    // The scope spans the whole command, so every caret move it makes is reported as input.
    const InputScope input(inputDepth_);
    const KeyCommand command = CommandForKey(*event);
    if (command.action == EditorAction::None) {
        // Ignored keys propagate to the parent widget.
        event->ignore();
        return;
    }
    runCommand(command, event->text());
    event->accept();
}

void MessageEditor::keyReleaseEvent(QKeyEvent* event) {
    const InputScope input(inputDepth_);
    event->accept();
    emit keyReleased(event->key(), event->modifiers());
}

void MessageEditor::runCommand(const KeyCommand& command, const QString& text) {
    // Text-changing commands are refused as a whole when read-only, and the notice is shown once.
    if (ChangesText(command.action) && !acceptsEdits()) return;
    switch (command.action) {
        case EditorAction::None:
            break;
        case EditorAction::Move:
            moveCaret(command.motion, command.extend);
            break;
        case EditorAction::ScrollUp:
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
            break;
        case EditorAction::ScrollDown:
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            break;
        case EditorAction::Backspace:
            afterEdit(view_.DeleteBackward());
            break;
        case EditorAction::Delete:
            afterEdit(view_.DeleteForward());
            break;
        case EditorAction::DeleteWordBackward:
        case EditorAction::DeleteWordForward:
            // With no selection, the caret-to-word-boundary range is selected first; with a
            // selection, only the selection is deleted.
            if (view_.SelLength() == 0) {
                const Offset caret = view_.Caret();
                view_.Select(caret, command.action == EditorAction::DeleteWordBackward
                                        ? view_.PreviousWordBoundary(caret)
                                        : view_.NextWordBoundary(caret));
            }
            deleteSelection();
            break;
        case EditorAction::NewLine:
            afterEdit(view_.SplitLine());
            break;
        case EditorAction::Type:
            typeText(text);
            break;
        case EditorAction::Undo:
            undo();
            break;
        case EditorAction::Redo:
            redo();
            break;
        case EditorAction::Cut:
            cut();
            break;
        case EditorAction::Copy:
            copy();
            break;
        case EditorAction::Paste:
            paste();
            break;
        case EditorAction::SelectAll:
            selectAll();
            break;
        case EditorAction::ZoomIn:
            zoomIn();
            break;
        case EditorAction::ZoomOut:
            zoomOut();
            break;
        case EditorAction::ZoomReset:
            resetZoom();
            break;
    }
}

void MessageEditor::moveCaret(Motion motion, bool extend) {
    const bool vertical = motion == Motion::Up || motion == Motion::Down ||
                          motion == Motion::PageUp || motion == Motion::PageDown;
    const Offset page = visibleLines();
    const Offset target = MotionTarget(view_, motion, extend, page, stickyColumn_);
    // The page keys scroll the text by a page as well, keeping the caret's place on screen.
    if (motion == Motion::PageUp || motion == Motion::PageDown) {
        const Offset step = motion == Motion::PageUp ? -page : page;
        // The scroll bar bounds the new value at the ends of the text.
        verticalScrollBar()->setValue(ToInt(firstVisibleLine() + step));
    }
    if (extend) {
        // Extending keeps the anchor and moves only the caret.
        view_.Select(view_.Anchor(), target);
    } else {
        view_.SetSelStart(target);
    }
    afterCaretMove(vertical);
}

void MessageEditor::typeText(const QString& text) {
    if (!acceptsEdits()) return;
    // The text goes through UTF-8 and is then encoded in the view's encoding.
    const core::EncodedText encoded = core::EncodeText(text.toStdString(), view_.Encoding());
    // Nothing to insert and nothing refused: no-op. A refused character still goes on, so
    // insertLines can raise its notice.
    if (!encoded.refused && encoded.bytes.empty()) return;
    insertLines({encoded.bytes}, encoded.refused);
}

void MessageEditor::inputMethodEvent(QInputMethodEvent* event) {
    const InputScope input(inputDepth_);
    if (!event->commitString().isEmpty()) typeText(event->commitString());
    event->accept();
}

QVariant MessageEditor::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImCursorRectangle:
            // The caret rectangle is in viewport coordinates and is shifted by the viewport's
            // position into widget coordinates.
            return cellRect(view_.Caret()).translated(viewport()->pos());
        case Qt::ImFont:
            return cellFont_->font();
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// --- Mouse ------------------------------------------------------------------------------------

void MessageEditor::mousePressEvent(QMouseEvent* event) {
    const InputScope input(inputDepth_);
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        const Offset target = offsetAt(pos);
        // Shift-click extends the selection from the existing anchor.
        if (event->modifiers() & Qt::ShiftModifier) {
            view_.Select(view_.Anchor(), target);
        } else {
            view_.SetSelStart(target);
        }
        // A press starts a character drag that mouseMoveEvent follows.
        drag_ = Drag::Characters;
        dragPos_ = pos;
        afterCaretMove();
    }
    event->accept();
    emit mousePressed(event->button(), event->modifiers(), pos);
}

// Qt reports the second press of a double click only as a double-click event; it is a press for
// the form as well, after the word is selected.
void MessageEditor::mouseDoubleClickEvent(QMouseEvent* event) {
    const InputScope input(inputDepth_);
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        view_.SelectWordAt(offsetAt(pos));
        // The double-clicked word's bounds are kept, so a word drag never leaves that word
        // unselected.
        wordAnchorStart_ = view_.SelStart();
        wordAnchorEnd_ = view_.SelStart() + view_.SelLength();
        drag_ = Drag::Words;
        dragPos_ = pos;
        afterCaretMove();
    }
    event->accept();
    emit mousePressed(event->button(), event->modifiers(), pos);
}

void MessageEditor::mouseMoveEvent(QMouseEvent* event) {
    const InputScope input(inputDepth_);
    // Moves count only during a drag with the left button held.
    if (drag_ == Drag::None || !(event->buttons() & Qt::LeftButton)) return;
    dragPos_ = event->position().toPoint();
    dragTo(dragPos_);
    if (viewport()->rect().contains(dragPos_)) {
        dragScrollTimer_.stop();
    } else {
        // Outside the viewport the timer repeats dragTo, whose caret move scrolls the view toward
        // the pointer.
        dragScrollTimer_.start(kDragScrollMs, this);
    }
}

void MessageEditor::dragTo(QPoint pos) {
    const Offset target = offsetAt(pos);
    if (drag_ == Drag::Words) {
        // Before the word the anchor is the word's end and the caret the start of the word under
        // the pointer; after it the anchor is the word's start and the caret the later of the two
        // word ends.
        if (target < wordAnchorStart_) {
            view_.Select(wordAnchorEnd_, view_.WordStart(target));
        } else {
            view_.Select(wordAnchorStart_, std::max(wordAnchorEnd_, view_.WordEnd(target)));
        }
    } else {
        view_.Select(view_.Anchor(), target);
    }
    afterCaretMove();
}

void MessageEditor::mouseReleaseEvent(QMouseEvent* event) {
    const InputScope input(inputDepth_);
    if (event->button() == Qt::LeftButton) {
        // Releasing the left button ends the drag and its scrolling.
        drag_ = Drag::None;
        dragScrollTimer_.stop();
    }
    event->accept();
    emit mouseReleased(event->button(), event->modifiers(), event->position().toPoint());
}

void MessageEditor::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // A notch zooms one step; fine wheels and touchpads send parts of notches, which add up.
        constexpr int kNotch = QWheelEvent::DefaultDeltasPerStep;
        // For example, with 120 per notch, two events of 60 zoom in once; a total of -200 zooms
        // out once and leaves -80 for later events.
        zoomWheelDelta_ += event->angleDelta().y();
        for (; zoomWheelDelta_ >= kNotch; zoomWheelDelta_ -= kNotch) zoomIn();
        for (; zoomWheelDelta_ <= -kNotch; zoomWheelDelta_ += kNotch) zoomOut();
        event->accept();
        return;
    }
    // Without Ctrl the wheel scrolls as usual.
    QAbstractScrollArea::wheelEvent(event);
}

void MessageEditor::contextMenuEvent(QContextMenuEvent* event) {
    // The menu is deleted when exec returns and the function ends.
    std::unique_ptr<QMenu> menu(createContextMenu(this));
    // From the keyboard's menu key the menu opens at the caret, not where the pointer rests.
    const bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    // Listeners may add to the menu before it opens, given the offset it concerns.
    emit contextMenuOpening(menu.get(), fromKeyboard ? view_.Caret() : offsetAt(event->pos()));
    menu->exec(fromKeyboard ? viewport()->mapToGlobal(cellRect(view_.Caret()).bottomLeft())
                            : event->globalPos());
}

// --- Focus, timers, style ---------------------------------------------------------------------

void MessageEditor::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Gaining focus restarts the blink and repaints, for active colours and the caret.
    restartBlink();
    viewport()->update();
}

void MessageEditor::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // Without focus paintEvent draws no caret, so the blink stops.
    blinkTimer_.stop();
    viewport()->update();
}

void MessageEditor::timerEvent(QTimerEvent* event) {
    if (event->timerId() == blinkTimer_.timerId()) {
        caretShown_ = !caretShown_;
        // Only the caret's cell, widened by 2 pixels on each side, is repainted.
        viewport()->update(cellRect(view_.Caret()).adjusted(-2, 0, 2, 0));
    } else if (event->timerId() == dragScrollTimer_.timerId()) {
        const InputScope input(inputDepth_);  // a drag held beyond the edge
        // The drag is redone at the last known pointer position, which maps to new text once the
        // view has scrolled.
        dragTo(dragPos_);
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void MessageEditor::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The widget's new font becomes the base; zoom steps are kept and applied on top.
        baseFont_ = font();
        applyFont();
    }
}

}  // namespace segvane::editor
