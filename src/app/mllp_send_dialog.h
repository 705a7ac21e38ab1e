#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "views/messages_to_send.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace segvane::net {
class MllpSender;
}

// Tools > Send: sends the message at the caret, the selected ones or all of the editor's text
// over MLLP to a host and port typed or chosen from those used before (the window's settings keep
// them between runs; the last one used is filled in), and lists
// each answer with its codes as it comes; any answer opens in the editor. Sending runs in the
// background: the window stays usable, and Stop ends it.
class MllpSendDialog : public QDialog {
    Q_OBJECT

public:
    // The editor's messages of a scope, each ready to send.
    using Messages = std::function<std::vector<std::string>(segvane::core::SendScope)>;
    // Puts bytes into the editor (asking first about unsaved edits).
    using OpenMessage = std::function<void(const std::string& bytes)>;

    MllpSendDialog(Messages messages, OpenMessage open, QWidget* parent = nullptr);

    bool isSending() const { return sender_ != nullptr; }

    // The destinations used, as HOST:PORT, the last one first.
    QStringList destinations() const;
    // Offers these destinations (the first filled in), at most the number kept.
    void setDestinations(const QStringList& used);

private:
    void send();
    void stop();
    void finish(const QString& status);
    void openCurrentAnswer();
    void showAnswer(int index, const QByteArray& answer);
    void remember(const QString& destination);

    Messages messages_;
    OpenMessage open_;
    segvane::net::MllpSender* sender_ = nullptr;
    std::vector<std::string> controlIds_;  // of the messages being sent
    std::vector<std::string> answers_;
    bool allAccepted_ = true;
    int strayAnswers_ = 0;  // answers for no message sent, which count for none

    QComboBox* destination_;
    QRadioButton* caret_;
    QRadioButton* selection_;
    QRadioButton* all_;
    QCheckBox* tls_;
    QLineEdit* fingerprint_;
    QSpinBox* timeout_;
    QPushButton* send_;
    QPushButton* stop_;
    QTableWidget* answersTable_;
    QPushButton* openAnswer_;
    QLabel* status_;
};
