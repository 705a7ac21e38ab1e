#pragma once

class QMainWindow;
class QWidget;

namespace segvane::app {

// F6 and Shift+F6 move the focus from region to region of the window, as in other editors: the
// editor, the panel, each open dock, the find bar when it is shown, and round again.
void InstallRegionFocus(QMainWindow* window, QWidget* editor, QWidget* panel);

}  // namespace segvane::app
