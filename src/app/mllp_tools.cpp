/*
 * Builds the Tools menu's two items and what they open: a send dialog that takes its messages from
 * the editor, and a listen dock placed at the window's bottom but hidden until asked for. The
 * items only show and raise them.
 */
#include "mllp_tools.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "editor/message_editor.h"
#include "mllp_listen_dock.h"
#include "mllp_send_dialog.h"

MllpTools::MllpTools(QMainWindow* window, const segvane::editor::MessageEditor* editor, QMenu* menu,
                     OpenMessage open)
    : QObject(window), menu_(menu) {
    sendDialog_ = new MllpSendDialog(
        [editor](segvane::core::SendScope scope) {
            // The view is read each time the dialog asks, so a send uses the text as it is then.
            return segvane::core::MessagesToSend(editor->view(), scope);
        },
        open, window);
    listenDock_ = new MllpListenDock(open, window);
    window->addDockWidget(Qt::BottomDockWidgetArea, listenDock_);
    listenDock_->hide();

    QAction* send = menu_->addAction(tr("&Send Messages..."));
    send->setObjectName(QStringLiteral("Send1"));
    QAction* listen = menu_->addAction(tr("&Listen for Messages..."));
    listen->setObjectName(QStringLiteral("Listen1"));

    connect(send, &QAction::triggered, sendDialog_, [this] {
        sendDialog_->show();
        sendDialog_->raise();
        sendDialog_->activateWindow();
    });
    connect(listen, &QAction::triggered, listenDock_, [this] {
        listenDock_->show();
        listenDock_->raise();
    });
}
