#include "reported.h"

#include <QMainWindow>
#include <QStatusBar>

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

void ReportFailure(QWidget* parent, const std::exception& failure) {
    auto* window = qobject_cast<QMainWindow*>(parent != nullptr ? parent->window() : nullptr);
    if (window != nullptr) {
        window->statusBar()->showMessage(TextOf(failure));
    } else {
        segvane::app::ShowExceptionMessage(TextOf(failure));
    }
}
