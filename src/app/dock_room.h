#pragma once

#include <functional>

class QDockWidget;
class QMainWindow;

namespace segvane::app {

// Opening the dock by its menu item or shortcut gives it `wantedWidth()`: first the `spareWidth()`
// the window's central area can do without, then room made by widening the window by what is
// still lacking, never beyond the screen's available width (the window moves left if its right
// edge would leave the screen). A window that is maximized or full screen keeps its size, and so
// does one that already has the room. Closing the dock gives back what opening added; a dock
// shown when the window's state is restored adds nothing.
void WidenWindowForDock(QMainWindow* window, QDockWidget* dock, std::function<int()> wantedWidth,
                        std::function<int()> spareWidth);

}  // namespace segvane::app
