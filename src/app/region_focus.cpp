/*
 * F6 and Shift+F6 move the keyboard focus round the window's regions. InstallRegionFocus adds two
 * window actions whose shortcuts call Move with a step of +1 or -1. Move rebuilds the region list
 * on every press, so docks or the find bar shown or hidden since are counted. It then finds the
 * region holding the focus and steps on until it reaches a region that can take the focus.
 */
#include "region_focus.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>

namespace segvane::app {
namespace {

// The shown regions, in the order F6 visits them.
QList<QWidget*> Regions(QMainWindow* window, QWidget* editor, QWidget* panel) {
    QList<QWidget*> regions{editor, panel};
    for (QDockWidget* dock : window->findChildren<QDockWidget*>()) {
        if (dock->isVisible()) regions << dock;
    }
    if (auto* find = window->findChild<QWidget*>(QStringLiteral("findBar")); find != nullptr) {
        regions << find;
    }
    // Hidden regions are dropped here, including the editor, the panel and the find bar.
    regions.removeIf([](QWidget* region) { return !region->isVisible(); });
    return regions;
}

// The region itself when it takes the focus, else its first control that does.
QWidget* FocusTarget(QWidget* region) {
    if (region->focusPolicy() & Qt::TabFocus) return region;
    // This walks the focus chain once round from the region and accepts only descendants that are
    // visible, enabled and reachable by Tab.
    for (QWidget* next = region->nextInFocusChain(); next != region;
         next = next->nextInFocusChain()) {
        if (region->isAncestorOf(next) && next->isVisible() && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus)) {
            return next;
        }
    }
    return nullptr;
}

void Move(QMainWindow* window, QWidget* editor, QWidget* panel, int step) {
    const QList<QWidget*> regions = Regions(window, editor, panel);
    const QWidget* focus = QApplication::focusWidget();
    // When the focus is in no region, current stays 0. F6 then goes to index 1 and Shift+F6 to the
    // last region.
    qsizetype current = 0;
    for (qsizetype i = 0; i < regions.size(); ++i) {
        if (focus != nullptr && (regions[i] == focus || regions[i]->isAncestorOf(focus))) {
            current = i;
        }
    }
    for (qsizetype tried = 1; tried <= regions.size(); ++tried) {
        const qsizetype next =
            (current + step * tried % regions.size() + regions.size()) % regions.size();
        if (QWidget* target = FocusTarget(regions[next])) {
            target->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

}  // namespace

void InstallRegionFocus(QMainWindow* window, QWidget* editor, QWidget* panel) {
    const std::pair<QKeySequence, int> keys[] = {{QKeySequence(Qt::Key_F6), 1},
                                                 {QKeySequence(Qt::SHIFT | Qt::Key_F6), -1}};
    for (const auto& [key, step] : keys) {
        auto* action = new QAction(window);
        action->setShortcut(key);
        window->addAction(action);
        // Each action captures its own step, +1 for F6 and -1 for Shift+F6.
        QObject::connect(action, &QAction::triggered, window, [window, editor, panel, step = step] {
            Move(window, editor, panel, step);
        });
    }
}

}  // namespace segvane::app
