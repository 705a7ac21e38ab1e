#include "panel_splitter.h"

#include <QSplitter>
#include <algorithm>

namespace segvane::app {
namespace {

constexpr int kPanelWidth = 309;          // the form's panel
constexpr int kPanelMinimumWidth = 100;   // the caret report's captions and first digits
constexpr int kEditorMinimumWidth = 200;  // some thirty characters of a segment

}  // namespace

void SetUpPanelSplitter(QSplitter* splitter, QWidget* panel, QWidget* editor) {
    panel->setMinimumWidth(kPanelMinimumWidth);
    editor->setMinimumWidth(kEditorMinimumWidth);
    splitter->setChildrenCollapsible(false);
    // A wider or narrower window changes the editor's width, not the panel's.
    splitter->setStretchFactor(splitter->indexOf(panel), 0);
    splitter->setStretchFactor(splitter->indexOf(editor), 1);
    splitter->setSizes(
        {kPanelWidth, std::max(kEditorMinimumWidth, splitter->width() - kPanelWidth)});
}

}  // namespace segvane::app
