#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mllp/mllp_framing.h"
#include "tls_settings.h"

class QTcpSocket;
class QSslError;

namespace segvane::net {

// Sends messages over one MLLP connection, each framed, one at a time: the next goes out when the
// answer to the one before has come. An answer belongs to the message out when its MSA-2 is that
// message's MSH-10; any other answer, and one that came before the message went out, is a stray:
// it is signalled and answers nothing. Asynchronous; the signals tell what happened.
class MllpSender : public QObject {
    Q_OBJECT

public:
    explicit MllpSender(QObject* parent = nullptr);

    // Gives the next message to send (without framing), or nullopt when there is none.
    using MessageSource = std::function<std::optional<std::string>()>;

    // Connects and sends the messages in order, each asked for when it is next. Connecting, and
    // each answer once its message has gone out, must come within the timeout. Call once per
    // sender.
    void start(const QString& host, quint16 port, MessageSource messages, const ClientTls& tls,
               std::chrono::milliseconds timeout);
    void start(const QString& host, quint16 port, std::vector<std::string> messages,
               const ClientTls& tls, std::chrono::milliseconds timeout);
    // Answers over this many bytes end the run (default: the listener's default frame limit).
    void setMaxAnswerBytes(std::size_t bytes) { decoder_ = core::MllpDecoder(bytes); }
    // Stops at once and signals nothing more.
    void abort();

signals:
    void connected();
    // The message (without framing) that answered message index.
    void answered(int index, const QByteArray& answer);
    // An answer that is not for the message out; why says so.
    void strayAnswer(const QByteArray& answer, const QString& why);
    // Nothing was sent: the connection or its TLS handshake could not be made.
    void connectFailed(const QString& reason);
    // Message index got no answer: it did not come in time or the connection ended.
    void failed(int index, const QString& reason);
    // Every message was answered, and the source has no more.
    void finished();

private:
    void onConnected();
    void onReadyRead();
    void onSslErrors(const QList<QSslError>& errors);
    void onLost(const QString& reason);
    void sendNext();
    // Takes the answers in frames_; true when one was for the message out.
    bool takeAnswers();
    void end();

    QTcpSocket* socket_ = nullptr;
    QTimer timer_;
    MessageSource messages_;
    QByteArray pinnedSha256_;
    core::MllpDecoder decoder_;
    std::vector<std::string> frames_;
    std::size_t next_ = 0;   // the message sent or to send, whose answer is awaited
    std::string controlId_;  // MSH-10 of message next_
    bool connected_ = false;
    bool done_ = false;
};

}  // namespace segvane::net
