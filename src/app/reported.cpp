/*
 * Reports a failed command to the nearest main window's status bar, or in the exception box when
 * there is none. TextOf gives std::bad_alloc the Reason text for OutOfMemory instead of its
 * what(); every other exception's what() is used as it is.
 */
#include "reported.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QWidget>

#include "error/error.h"
#include "segvane_application.h"

namespace {

QString TextOf(const std::exception& failure) {
    if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) {
        return QString::fromLocal8Bit(segvane::core::Reason(
            segvane::core::Error{segvane::core::ErrorCode::OutOfMemory, {}, {}, {}, 0}));
    }
    return QString::fromLocal8Bit(failure.what());
}

}  // namespace

void ReportFailure(QObject* owner, const std::exception& failure) {
    while (owner != nullptr && !owner->isWidgetType()) owner = owner->parent();
    // window() is the widget's top-level window. qobject_cast yields null when that window is not
    // a QMainWindow, and the box is used instead.
    auto* window = owner != nullptr
                       ? qobject_cast<QMainWindow*>(static_cast<QWidget*>(owner)->window())
                       : nullptr;
    if (window != nullptr) {
        window->statusBar()->showMessage(TextOf(failure));
    } else {
        segvane::app::ShowExceptionMessage(TextOf(failure));
    }
}
