#pragma once

#include <QDockWidget>
#include <functional>
#include <optional>
#include <string>

#include "received_messages_model.h"
#include "received_spool.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace segvane::net {
class MllpListener;
struct MllpReply;
}  // namespace segvane::net

// Tools > Listen: starts and stops an MLLP listener on a port and lists the messages it receives
// as they come. Each is written to the spool file (one the user names, else a new dated one in
// the data folder) and synced before it is answered AA and listed; AE when it could not be
// written, AR for a frame without MSH (neither kept nor listed). Any of them opens in the
// editor, all of them save to a file.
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
    // The file the received messages are written to while listening.
    QString spoolPath() const { return spool_.Path(); }
    const ReceivedMessagesModel& messages() const { return model_; }

private:
    void startOrStop();
    void start();
    void showStopped();
    void openCurrent();
    void saveAll();
    std::optional<segvane::net::MllpReply> answer(const std::string& message, const QString& peer);
    void showCounts();

    OpenMessage open_;
    SaveDialog saveDialog_;
    ReceivedMessagesModel model_;
    segvane::net::MllpListener* listener_ = nullptr;
    ReceivedSpool spool_;
    int rejected_ = 0;
    int notWritten_ = 0;  // answered AE
    QString where_;       // ADDRESS:PORT while listening

    QLineEdit* address_;
    QSpinBox* port_;
    QLineEdit* spoolPath_;
    QLabel* spoolStatus_;
    QPushButton* startStop_;
    QLabel* status_;
    QTableView* table_;
    QPushButton* openButton_;
    QPushButton* save_;
};
