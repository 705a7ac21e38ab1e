#include "core/message_view.h"
#include "message_view_impl.h"

namespace segvane::core {

void MessageView::ReplaceSelection(const std::vector<std::string>&) {}
void MessageView::InsertText(std::string_view bytes) {
    ReplaceSelection({std::string(bytes)});
}
void MessageView::SplitLine() {
    ReplaceSelection({"", ""});
}
void MessageView::DeleteBackward() {}
void MessageView::DeleteForward() {}
bool MessageView::CanUndo() const {
    return impl_->history.CanUndo();
}
bool MessageView::CanRedo() const {
    return impl_->history.CanRedo();
}
bool MessageView::Undo() {
    return false;
}
bool MessageView::Redo() {
    return false;
}

Offset MessageView::WordStart(Offset x) const {
    return ClampOutOfBreak(x);
}
Offset MessageView::WordEnd(Offset x) const {
    return ClampOutOfBreak(x);
}
Offset MessageView::NextWordBoundary(Offset x) const {
    return ClampOutOfBreak(x);
}
Offset MessageView::PreviousWordBoundary(Offset x) const {
    return ClampOutOfBreak(x);
}
void MessageView::SelectWordAt(Offset x) {
    Select(WordStart(x), WordEnd(x));
}

}  // namespace segvane::core
