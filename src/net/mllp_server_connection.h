#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mllp/mllp_framing.h"

class QTcpSocket;

namespace segvane::net {

// The answer to one received message, made once the listener's commit has run (see
// MllpListener::setCommit): it is told whether the commit succeeded.
struct MllpReply {
    MllpReply(std::string answer) : make([answer = std::move(answer)](bool) { return answer; }) {}
    MllpReply(std::function<std::string(bool committed)> maker) : make(std::move(maker)) {}

    std::function<std::string(bool committed)> make;
};

// Takes one received message (without its framing) and gives its reply, or nullopt when the
// listener takes no more messages: the message is then neither kept nor answered and its
// connection closes.
using MllpFrameHandler =
    std::function<std::optional<MllpReply>(const std::string& message, const QString& peer)>;

class MllpServerConnection;
// Where a connection hands the replies that wait for the next commit.
using MllpReplyQueue = std::function<void(MllpServerConnection* connection, MllpReply&& reply)>;

// One client of a listener: decodes its frames and answers each in order, once the listener has
// committed them. While replies wait for a commit, or the client leaves more than a bounded
// amount of answers unread, it reads nothing more, so the kernel holds the client back and the
// connection's memory stays bounded.
class MllpServerConnection : public QObject {
    Q_OBJECT

public:
    // Takes ownership of the connected socket; the handler must outlive this object.
    MllpServerConnection(QTcpSocket* socket, std::size_t maxFrameBytes,
                         const MllpFrameHandler& handler, MllpReplyQueue queue, QObject* parent);

    const QString& peer() const { return peer_; }
    // The bytes of the frame it has begun to receive (none once closed).
    std::size_t partialFrameBytes() const { return reportedPartial_; }
    // Reads nothing more; the answers given so far go out, then the connection closes (at once
    // when the client has not read them within a few seconds).
    void finish();
    void abort();
    // An answer of a commit, in the order the messages came; sent with the others of its commit.
    void addAnswer(const std::string& answer);
    // The commit's answers are all added: they go out, and reading goes on.
    void answersAdded();

signals:
    void frameRefused(const QString& peer);
    // The partial frame grew or shrank by delta bytes (at the close: all of it went).
    void partialFrameChanged(qint64 delta);
    // droppedBytes: the message of a frame left incomplete.
    void closed(const QString& peer, quint64 skippedBytes, quint64 droppedBytes);

private:
    void readAvailable();
    void take(const std::string& message);

    QTcpSocket* socket_;
    core::MllpDecoder decoder_;
    const MllpFrameHandler& handler_;
    MllpReplyQueue queue_;
    std::size_t awaiting_ = 0;  // replies queued for the next commit
    std::string answers_;       // framed, to go out together
    std::size_t reportedPartial_ = 0;
    std::vector<std::string> frames_;
    QString peer_;
    bool finishing_ = false;
};

// "127.0.0.1:2575" or "[::1]:2575".
QString PeerName(const QTcpSocket& socket);

}  // namespace segvane::net
