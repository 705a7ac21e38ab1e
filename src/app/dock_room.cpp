#include "dock_room.h"

#include <QAction>
#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <algorithm>
#include <memory>

namespace segvane::app {
namespace {

// The screen's available columns, and how much wider than the window its frame is.
struct ScreenRoom {
    int left;
    int right;  // one past the last column
    int frame;

    int MaximumWidth() const { return right - left - frame; }
};

ScreenRoom RoomOnScreen(const QMainWindow& window) {
    const QRect available = window.screen()->availableGeometry();
    return {available.left(), available.left() + available.width(),
            window.frameGeometry().width() - window.width()};
}

}  // namespace

void WidenWindowForDock(QMainWindow* window, QDockWidget* dock, std::function<int()> wantedWidth,
                        std::function<int()> spareWidth) {
    auto added = std::make_shared<int>(0);
    QAction* toggle = dock->toggleViewAction();
    QObject::connect(toggle, &QAction::triggered, window, [=](bool shown) {
        if (!shown || window->isMaximized() || window->isFullScreen()) return;
        // As the window stands when the dock is shown.
        const int spare = spareWidth();
        const int wanted = wantedWidth();
        const ScreenRoom room = RoomOnScreen(*window);
        const int width = std::max(window->width(),
                                   std::min(window->width() + wanted - spare, room.MaximumWidth()));
        if (width > window->width()) {
            *added = width - window->width();
            if (window->x() + width + room.frame > room.right) {
                window->move(std::max(room.left, room.right - width - room.frame), window->y());
            }
            window->resize(width, window->height());
        }
        window->layout()->activate();
        window->resizeDocks({dock}, {wanted}, Qt::Horizontal);
    });
    // Closed by the menu, the shortcut or the dock's own button.
    QObject::connect(toggle, &QAction::toggled, window, [window, added](bool shown) {
        if (shown || *added == 0) return;
        if (!window->isMaximized() && !window->isFullScreen()) {
            window->resize(std::max(window->minimumWidth(), window->width() - *added),
                           window->height());
        }
        *added = 0;
    });
}

}  // namespace segvane::app
