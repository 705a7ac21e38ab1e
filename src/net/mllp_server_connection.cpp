#include "mllp_server_connection.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <utility>

#include "mllp/mllp_ack.h"

namespace segvane::net {

namespace {

// Unread answers above which the connection stops reading, and the size of one read.
constexpr qint64 kMaxUnreadAnswerBytes = 1 << 20;
constexpr qint64 kReadBytes = 256 * 1024;
// How long a finishing connection waits for its client to read the last answers.
constexpr int kFinishGraceMs = 3000;

}  // namespace

QString PeerName(const QTcpSocket& socket) {
    const QHostAddress address = socket.peerAddress();
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(address.toString())
                             : address.toString();
    return QStringLiteral("%1:%2").arg(host).arg(socket.peerPort());
}

MllpServerConnection::MllpServerConnection(QTcpSocket* socket, std::size_t maxFrameBytes,
                                           const MllpFrameHandler& handler, MllpReplyQueue queue,
                                           QObject* parent)
    : QObject(parent),
      socket_(socket),
      decoder_(maxFrameBytes),
      handler_(handler),
      queue_(std::move(queue)),
      peer_(PeerName(*socket)) {
    socket_->setParent(this);
    // Qt stops taking bytes from the kernel once this much waits unread.
    socket_->setReadBufferSize(kReadBytes);
    connect(socket_, &QTcpSocket::readyRead, this, &MllpServerConnection::readAvailable);
    connect(socket_, &QTcpSocket::bytesWritten, this, &MllpServerConnection::readAvailable);
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        emit partialFrameChanged(-static_cast<qint64>(std::exchange(reportedPartial_, 0)));
        emit closed(peer_, decoder_.SkippedBytes(), decoder_.PendingBytes());
        deleteLater();
    });
    // Bytes may have come with the connection; read them once the caller has wired its signals.
    QMetaObject::invokeMethod(this, &MllpServerConnection::readAvailable, Qt::QueuedConnection);
}

void MllpServerConnection::finish() {
    if (finishing_) return;
    finishing_ = true;
    QTimer::singleShot(kFinishGraceMs, this, &MllpServerConnection::abort);
    if (awaiting_ == 0) socket_->disconnectFromHost();  // else once the answers are out
}

void MllpServerConnection::abort() {
    socket_->abort();
}

void MllpServerConnection::readAvailable() {
    while (!finishing_ && awaiting_ == 0 && socket_->bytesToWrite() < kMaxUnreadAnswerBytes) {
        const QByteArray bytes = socket_->read(kReadBytes);
        if (bytes.isEmpty()) return;
        frames_.clear();
        const auto result =
            decoder_.Feed(std::string_view(bytes.constData(), bytes.size()), frames_);
        const std::size_t partial = decoder_.PendingBytes();
        if (partial != reportedPartial_) {
            emit partialFrameChanged(static_cast<qint64>(partial) -
                                     static_cast<qint64>(std::exchange(reportedPartial_, partial)));
        }
        for (const std::string& message : frames_) {
            if (finishing_) break;
            take(message);
        }
        if (result.refused) {
            // Answered in turn, after the frames before it, then the connection closes.
            ++awaiting_;
            queue_(this, MllpReply(core::AnswerOversizeFrame(decoder_.RefusedStart(),
                                                             decoder_.MaxFrameBytes(),
                                                             core::NextAckStamp())
                                       .ack));
            emit frameRefused(peer_);
            finish();
        }
    }
}

void MllpServerConnection::take(const std::string& message) {
    std::optional<MllpReply> reply = handler_(message, peer_);
    if (!reply) {
        finish();
        return;
    }
    ++awaiting_;
    queue_(this, std::move(*reply));
}

void MllpServerConnection::addAnswer(const std::string& answer) {
    core::AppendMllpFrame(answers_, answer);
}

void MllpServerConnection::answersAdded() {
    awaiting_ = 0;
    // One write for the whole commit, sent now rather than on the next turn of the loop; none
    // when the client has gone meanwhile.
    if (socket_->state() == QAbstractSocket::ConnectedState) {
        socket_->write(answers_.data(), static_cast<qint64>(answers_.size()));
        socket_->flush();
    }
    answers_.clear();
    if (finishing_) {
        socket_->disconnectFromHost();
    } else {
        readAvailable();
    }
}

}  // namespace segvane::net
