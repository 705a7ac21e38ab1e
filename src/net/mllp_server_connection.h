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

// Gives the answer to one received message (without its framing), or nullopt when the listener
// takes no more messages: the message is then neither kept nor answered and its connection closes.
using MllpFrameHandler =
    std::function<std::optional<std::string>(const std::string& message, const QString& peer)>;

// One client of a listener: decodes its frames and answers each in order. While the client
// leaves more than a bounded amount of answers unread, it reads nothing more, so the kernel holds
// the client back and the connection's memory stays bounded.
class MllpServerConnection : public QObject {
    Q_OBJECT

public:
    // Takes ownership of the connected socket; the handler must outlive this object.
    MllpServerConnection(QTcpSocket* socket, std::size_t maxFrameBytes,
                         const MllpFrameHandler& handler, QObject* parent);

    const QString& peer() const { return peer_; }
    // Reads nothing more; the answers given so far go out, then the connection closes (at once
    // when the client has not read them within a few seconds).
    void finish();
    void abort();

signals:
    void frameRefused(const QString& peer);
    // droppedBytes: the message of a frame left incomplete.
    void closed(const QString& peer, quint64 skippedBytes, quint64 droppedBytes);

private:
    void readAvailable();
    void answer(const std::string& message);

    QTcpSocket* socket_;
    core::MllpDecoder decoder_;
    const MllpFrameHandler& handler_;
    std::vector<std::string> frames_;
    QString peer_;
    bool finishing_ = false;
};

// "127.0.0.1:2575" or "[::1]:2575".
QString PeerName(const QTcpSocket& socket);

}  // namespace segvane::net
