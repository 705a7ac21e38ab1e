#pragma once

#include <QDockWidget>
#include <functional>
#include <optional>
#include <string>

#include "received_messages_model.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace segvane::net {
class MllpListener;
}

// Tools > Listen: starts and stops an MLLP listener on a port and lists the messages it receives
// as they come. Each is answered AA once it is in the list (AR for a frame without MSH, which is
// not listed); any of them opens in the editor, all of them save to a file.
class MllpListenDock : public QDockWidget {
    Q_OBJECT

public:
    // Puts a message's bytes into the editor (asking first about unsaved edits).
    using OpenMessage = std::function<void(const std::string& bytes)>;
    // Asks where to save; the path, or nothing when the user cancels.
    using SaveDialog = std::function<std::optional<QString>(QWidget* parent)>;

    explicit MllpListenDock(OpenMessage open, QWidget* parent = nullptr);
    ~MllpListenDock() override;

    void setSaveDialog(SaveDialog dialog) { saveDialog_ = std::move(dialog); }
    // The port listened on, 0 when not listening.
    quint16 listeningPort() const;
    const ReceivedMessagesModel& messages() const { return model_; }

private:
    void startOrStop();
    void start();
    void showStopped();
    void openCurrent();
    void saveAll();
    std::optional<std::string> answer(const std::string& message, const QString& peer);

    OpenMessage open_;
    SaveDialog saveDialog_;
    ReceivedMessagesModel model_;
    segvane::net::MllpListener* listener_ = nullptr;
    int rejected_ = 0;
    QString where_;  // ADDRESS:PORT while listening

    QLineEdit* address_;
    QSpinBox* port_;
    QPushButton* startStop_;
    QLabel* status_;
    QTableView* table_;
    QPushButton* openButton_;
    QPushButton* save_;
};
