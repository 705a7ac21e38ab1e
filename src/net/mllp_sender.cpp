/*
 * Sends messages one at a time over one MLLP connection, the next only after the one before is
 * answered. start builds a plain or TLS socket and arms timer_; onConnected checks a pinned
 * certificate and calls sendNext; onReadyRead decodes frames for takeAnswers, which matches each
 * answer's MSA-2 to the MSH-10 kept in controlId_. onLost and end set done_, after which the
 * handlers stop acting, so a run reports one outcome: finished, failed or connectFailed.
 */
#include "mllp_sender.h"

#include <QCryptographicHash>
#include <QSslSocket>
#include <QTcpSocket>
#include <memory>

#include "mllp/mllp_ack.h"

namespace segvane::net {

MllpSender::MllpSender(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    // One timer guards both connecting and each answer, so connected_ picks the reason; an
    // interval of 10000 ms reads as 10 s.
    connect(&timer_, &QTimer::timeout, this, [this] {
        const QString seconds = QString::number(timer_.interval() / 1000.0);
        onLost(connected_ ? QStringLiteral("no answer within %1 s").arg(seconds)
                          : QStringLiteral("no connection within %1 s").arg(seconds));
    });
}

void MllpSender::start(const QString& host, quint16 port, std::vector<std::string> messages,
                       const ClientTls& tls, std::chrono::milliseconds timeout) {
    // The shared_ptr keeps the lambda copyable, as std::function needs; each call moves out one
    // message and returns nullopt after the last.
    auto list = std::make_shared<std::vector<std::string>>(std::move(messages));
    MessageSource source = [list, at = std::size_t{0}]() mutable -> std::optional<std::string> {
        if (at == list->size()) return std::nullopt;
        return std::move((*list)[at++]);
    };
    start(host, port, std::move(source), tls, timeout);
}

void MllpSender::start(const QString& host, quint16 port, MessageSource messages,
                       const ClientTls& tls, std::chrono::milliseconds timeout) {
    messages_ = std::move(messages);
    // This sets the interval that every later timer_.start() reuses for answer waits.
    timer_.start(timeout);
    if (tls.enabled) {
        auto* socket = new QSslSocket(this);
        QSslConfiguration configuration = socket->sslConfiguration();
        if (!tls.caCertificates.isEmpty()) configuration.setCaCertificates(tls.caCertificates);
        socket->setSslConfiguration(configuration);
        pinnedSha256_ = tls.pinnedSha256;
        connect(socket, &QSslSocket::sslErrors, this, &MllpSender::onSslErrors);
        // With TLS, sending waits for encrypted, so the handshake is done before the first
        // message.
        connect(socket, &QSslSocket::encrypted, this, &MllpSender::onConnected);
        socket_ = socket;
    } else {
        socket_ = new QTcpSocket(this);
        connect(socket_, &QTcpSocket::connected, this, &MllpSender::onConnected);
    }
    connect(socket_, &QTcpSocket::readyRead, this, &MllpSender::onReadyRead);
    // A big message may take long to go out: the wait for its answer counts from its last byte.
    connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
        if (!done_) timer_.start();
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        onLost(error == QAbstractSocket::RemoteHostClosedError
                   ? QStringLiteral("the connection was closed by the peer")
                   : socket_->errorString());
    });
    if (auto* socket = qobject_cast<QSslSocket*>(socket_)) {
        socket->connectToHostEncrypted(host, port);
    } else {
        socket_->connectToHost(host, port);
    }
}

void MllpSender::abort() {
    done_ = true;
    timer_.stop();
    if (socket_) socket_->abort();
}

// Errors are ignored only when a fingerprint is pinned and the peer certificate's SHA-256 digest
// equals it; otherwise they stand and the handshake fails.
void MllpSender::onSslErrors(const QList<QSslError>& errors) {
    auto* socket = static_cast<QSslSocket*>(socket_);
    if (!pinnedSha256_.isEmpty() &&
        socket->peerCertificate().digest(QCryptographicHash::Sha256) == pinnedSha256_) {
        socket->ignoreSslErrors(errors);
    }
}

void MllpSender::onConnected() {
    // A certificate valid for the CAs raises no errors, so the pin is checked again here;
    // pinnedSha256_ is set only on the TLS path, which makes the cast hold.
    if (!pinnedSha256_.isEmpty() && static_cast<QSslSocket*>(socket_)->peerCertificate().digest(
                                        QCryptographicHash::Sha256) != pinnedSha256_) {
        onLost(QStringLiteral("the listener's certificate does not have the pinned fingerprint"));
        return;
    }
    connected_ = true;
    emit connected();
    if (!done_) sendNext();
}

void MllpSender::sendNext() {
    std::optional<std::string> message = messages_();
    if (!message) {
        // done_ is set before disconnecting, so errors from the close are ignored by onLost.
        end();
        socket_->disconnectFromHost();
        emit finished();
        return;
    }
    // Whatever came in since the last answer came before this message.
    const QByteArray early = socket_->readAll();
    frames_.clear();
    // Partial bytes stay in the decoder for the next read; only whole frames are reported as
    // strays.
    decoder_.Feed(std::string_view(early.constData(), early.size()), frames_);
    for (const std::string& frame : frames_) {
        emit strayAnswer(QByteArray::fromStdString(frame),
                         QStringLiteral("it came before message %1 was sent").arg(next_ + 1));
        if (done_) return;
    }
    controlId_ = core::ReadControlId(*message);
    const std::string framed = core::MllpFrame(*message);
    socket_->write(framed.data(), static_cast<qint64>(framed.size()));
    socket_->flush();  // now rather than on the next turn of the event loop
    timer_.start();
}

void MllpSender::onReadyRead() {
    // Bytes arriving before connecting finishes stay in the socket until sendNext reads them.
    if (done_ || !connected_) return;
    const QByteArray bytes = socket_->readAll();
    frames_.clear();
    const auto result = decoder_.Feed(std::string_view(bytes.constData(), bytes.size()), frames_);
    // The next message goes out only after a matching answer, while the run goes on and nothing
    // was refused.
    if (takeAnswers() && !done_ && !result.refused) sendNext();
    if (result.refused) {
        onLost(
            QStringLiteral("an answer over the limit of %1 bytes").arg(decoder_.MaxFrameBytes()));
    }
}

bool MllpSender::takeAnswers() {
    bool matched = false;
    for (const std::string& frame : frames_) {
        const QByteArray answer = QByteArray::fromStdString(frame);
        if (matched) {  // the next message is not out yet
            emit strayAnswer(answer,
                             QStringLiteral("it came before message %1 was sent").arg(next_ + 1));
        } else if (const std::string id = core::ReadAckFields(frame).controlId; id == controlId_) {
            matched = true;
            // Reports the index answered; next_ then moves to the message about to go out.
            emit answered(static_cast<int>(next_++), answer);
        } else {
            emit strayAnswer(answer, QStringLiteral("its MSA-2 '%1' is not the MSH-10 of message "
                                                    "%2 ('%3'), the one sent")
                                         .arg(QString::fromStdString(id))
                                         .arg(next_ + 1)
                                         .arg(QString::fromStdString(controlId_)));
        }
        // A slot may have aborted the sender, so the other frames are dropped.
        if (done_) return false;
    }
    return matched;
}

void MllpSender::onLost(const QString& reason) {
    // Only the first loss is reported, as failed for the awaited message, or as connectFailed
    // before connecting.
    if (done_) return;
    end();
    socket_->abort();
    if (connected_) {
        emit failed(static_cast<int>(next_), reason);
    } else {
        emit connectFailed(reason);
    }
}

void MllpSender::end() {
    done_ = true;
    timer_.stop();
}

}  // namespace segvane::net
