#pragma once

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "mllp_server_connection.h"

class QSocketNotifier;
class QTcpServer;

namespace segvane::net {

inline constexpr std::chrono::milliseconds kDefaultHandshakeTimeout{10000};
inline constexpr std::size_t kDefaultMaxTotalBytes = std::size_t{256} << 20;

// Accepts MLLP clients on a port, any number at once, and answers every complete frame through
// the handler. The messages that come together, from one client or several, are committed
// together (group commit): the commit function runs once for them, then each gets its answer.
// Frames over the limit are refused and their connection closed; a connection that ends inside a
// frame loses only that frame. With TLS each accepted connection must finish its handshake within a
// time limit, or it is dropped: clients that connect and say nothing (port scanners, health checks)
// take no place from the others.
class MllpListener : public QObject {
    Q_OBJECT

public:
    explicit MllpListener(MllpFrameHandler handler, QObject* parent = nullptr);
    ~MllpListener() override;

    // Both apply to the next listen().
    void setMaxFrameBytes(std::size_t bytes) { maxFrameBytes_ = bytes; }
    void setTls(const QSslConfiguration& configuration) { tls_ = configuration; }
    // The most all partial frames together may hold; over it, the client with the largest one
    // is closed.
    void setMaxTotalBytes(std::size_t bytes) { maxTotalBytes_ = bytes; }
    void setHandshakeTimeout(std::chrono::milliseconds timeout) { handshakeTimeout_ = timeout; }
    // Makes the messages handled since the last commit durable; false when it failed. Without
    // one, every commit succeeds.
    void setCommit(std::function<bool()> commit) { commit_ = std::move(commit); }

    // False with errorString() set when the port cannot be bound. Port 0 picks a free one.
    bool listen(const QHostAddress& address, quint16 port);
    QString errorString() const { return error_; }
    quint16 port() const;
    bool isListening() const;

    // Takes no more connections or messages; each client gets the answers given so far, then
    // its connection closes. Emits stopped once all are closed.
    void stop();

signals:
    void connectionOpened(const QString& peer);
    void frameRefused(const QString& peer);
    // The client's partial frame of this many bytes was the largest when all of them together
    // went over the total limit: it was closed.
    void memoryLimitReached(const QString& peer, quint64 partialBytes);
    void connectionClosed(const QString& peer, quint64 skippedBytes, quint64 droppedBytes);
    // A client whose TLS handshake failed or did not end in time.
    void connectionFailed(const QString& peer, const QString& reason);
    void stopped();
    // The process may open no more files: accepting pauses and tries again (signalled once until
    // a connection is taken again).
    void descriptorsExhausted();
    // The answers of a commit have gone to their connections.
    void committed();

private:
    void acceptWaiting();
    void accept(qintptr descriptor);
    void startHandshake(qintptr descriptor);
    void serve(QTcpSocket* socket);
    void emitStoppedWhenIdle();
    void countPartial(qint64 delta);
    void queue(MllpServerConnection* connection, MllpReply&& reply);
    void commitQueued();

    MllpFrameHandler handler_;
    std::function<bool()> commit_;
    std::vector<std::pair<QPointer<MllpServerConnection>, MllpReply>> queued_;
    QTimer commitTimer_;
    std::size_t maxFrameBytes_ = core::kDefaultMllpMaxFrameBytes;
    std::size_t maxTotalBytes_ = kDefaultMaxTotalBytes;
    std::size_t partialBytes_ = 0;
    std::optional<QSslConfiguration> tls_;
    std::chrono::milliseconds handshakeTimeout_ = kDefaultHandshakeTimeout;
    std::unique_ptr<QTcpServer> server_;
    std::unique_ptr<QSocketNotifier> acceptNotifier_;  // on server_'s socket, so it goes first
    QString error_;
    int openConnections_ = 0;
    bool stopping_ = false;
    bool descriptorsExhausted_ = false;  // signalled, and no connection taken since
};

}  // namespace segvane::net
