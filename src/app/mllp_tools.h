#pragma once

#include <QObject>
#include <functional>
#include <string>

class QMainWindow;
class QMenu;
class MllpListenDock;
class MllpSendDialog;

namespace segvane::editor {
class MessageEditor;
}

// The window's Tools menu: Send (the editor's messages over MLLP) and Listen (a dock of the
// messages received). The window only creates it and says how a message opens in its editor.
class MllpTools : public QObject {
    Q_OBJECT

public:
    // Puts bytes into the editor, asking first about unsaved edits.
    using OpenMessage = std::function<void(const std::string& bytes)>;

    // Adds the menu to the window's menu bar, before Help when there is one.
    // Adds its items to `menu` (the window's Tools menu).
    MllpTools(QMainWindow* window, const segvane::editor::MessageEditor* editor, QMenu* menu,
              OpenMessage open);

    QMenu* menu() const { return menu_; }
    MllpSendDialog* sendDialog() const { return sendDialog_; }
    MllpListenDock* listenDock() const { return listenDock_; }

private:
    QMenu* menu_;
    MllpSendDialog* sendDialog_;
    MllpListenDock* listenDock_;
};
