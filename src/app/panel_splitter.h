#pragma once

class QSplitter;
class QWidget;

namespace segvane::app {

// The panel and the editor side by side in the window's splitter: the panel starts at the form's
// width and keeps it while the window is resized, the user may drag it wider or narrower, and in
// a small window the panel gives way before the editor falls below a usable width. Neither side
// can be dragged out of sight.
void SetUpPanelSplitter(QSplitter* splitter, QWidget* panel, QWidget* editor);

}  // namespace segvane::app
