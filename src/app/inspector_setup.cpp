/*
 * Wires the Inspector into the main window around one MessageInspection, made with the window as
 * its parent and shared by the caret line, the editor's tooltip, the context menu commands and the
 * dock. The inspection reads the panel's version box through a callback and is told each time its
 * text changes. The dock starts hidden behind a View menu toggle with Ctrl+Shift+I, and
 * WidenWindowForDock is given the dock's wanted width and how much the editor can give up.
 */
#include "inspector_setup.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolTip>
#include <algorithm>

#include "dock_room.h"
#include "editor/message_editor.h"
#include "inspector_dock.h"
#include "message_inspection.h"

namespace core = segvane::core;
using segvane::editor::MessageEditor;

namespace {

// The tooltip over the editor's text: what the standard says of the element under the pointer.
class EditorTooltip : public QObject {
public:
    EditorTooltip(MessageInspection* inspection, QObject* parent)
        : QObject(parent), inspection_(inspection) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Tooltip events are answered here; every other event goes on as usual.
        if (event->type() != QEvent::ToolTip) return QObject::eventFilter(watched, event);
        auto* help = static_cast<QHelpEvent*>(event);
        MessageEditor* editor = inspection_->editor();
        const core::InspectedElement inspected =
            inspection_->inspectAt(editor->offsetAt(help->pos()));
        if (inspected.found) {
            QToolTip::showText(help->globalPos(), inspection_->textOf(core::TooltipText(inspected)),
                               editor);
        } else {
            QToolTip::hideText();
        }
        // The event is always taken, so the viewport shows no tooltip of its own; when no element
        // is found, hideText removes one shown earlier.
        return true;
    }

private:
    MessageInspection* inspection_;
};

}  // namespace

void InstallInspector(QMainWindow* window, MessageEditor* editor, QFrame* panel,
                      QComboBox* versionBox, QMenu* viewMenu) {
    auto* inspection = new MessageInspection(
        editor, [versionBox] { return versionBox->currentText(); }, window);
    QObject::connect(versionBox, &QComboBox::currentTextChanged, inspection,
                     &MessageInspection::panelVersionChanged);

    // One line under the lookup area: the caret's path and the innermost element's name.
    auto* caretLine = new QLabel(panel);
    caretLine->setObjectName(QStringLiteral("lblInspectorPath"));
    caretLine->setGeometry(8, 204, 197, 17);
    // Plain text, so message bytes that look like markup are shown as they are.
    caretLine->setTextFormat(Qt::PlainText);
    QObject::connect(
        inspection, &MessageInspection::caretChanged, caretLine, [inspection, caretLine] {
            caretLine->setText(inspection->textOf(core::CaretLineText(inspection->caretElement())));
        });

    // The filter watches the viewport, where the text's tooltip events arrive; the editor, as its
    // parent, owns it.
    editor->viewport()->installEventFilter(new EditorTooltip(inspection, editor));
    QObject::connect(editor, &MessageEditor::contextMenuOpening, inspection,
                     [inspection](QMenu* menu, core::Offset at) {
                         menu->addSeparator();
                         menu->addAction(QObject::tr("Copy pat&h"), inspection,
                                         [inspection, at] { inspection->copyPath(at); });
                         menu->addAction(QObject::tr("Copy valu&e"), inspection,
                                         [inspection, at] { inspection->copyValue(at); });
                     });

    auto* dock = new InspectorDock(inspection, window);
    window->addDockWidget(Qt::RightDockWidgetArea, dock);
    // The dock's tree is not built until it is shown through the toggle.
    dock->hide();
    QAction* toggle = dock->toggleViewAction();
    toggle->setObjectName(QStringLiteral("Inspector1"));
    toggle->setText(QObject::tr("In&spector"));
    toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    // A separator only when items are already there, so the menu never starts with one.
    if (!viewMenu->isEmpty()) viewMenu->addSeparator();
    viewMenu->addAction(toggle);
    // The editor gives what it has beyond its usable width; the panel keeps its own.
    segvane::app::WidenWindowForDock(
        window, dock, [dock] { return dock->wantedWidth(); },
        [editor] { return std::max(0, editor->width() - editor->minimumWidth()); });
}
