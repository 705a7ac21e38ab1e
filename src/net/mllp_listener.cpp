#include "mllp_listener.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cerrno>

namespace segvane::net {

namespace {

// Room for many clients connecting at the same moment.
constexpr int kListenBacklog = 256;
// How long accepting waits when the process may open no more files.
constexpr int kDescriptorPauseMs = 100;

}  // namespace

MllpListener::MllpListener(MllpFrameHandler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
    // A zero timer runs once the loop has taken in what is ready on the other sockets, and
    // unlike a queued call it needs no wake-up of the loop.
    commitTimer_.setSingleShot(true);
    commitTimer_.setInterval(0);
    connect(&commitTimer_, &QTimer::timeout, this, &MllpListener::commitQueued);
}

// The connections, children of this object, go first: they refer to the handler.
MllpListener::~MllpListener() {
    for (MllpServerConnection* connection : findChildren<MllpServerConnection*>()) {
        delete connection;
    }
}

bool MllpListener::listen(const QHostAddress& address, quint16 port) {
    server_ = std::make_unique<QTcpServer>();
    server_->setListenBacklogSize(kListenBacklog);
    stopping_ = false;
    if (!server_->listen(address, port)) {
        error_ = server_->errorString();
        server_.reset();
        return false;
    }
    // Connections are accepted here rather than by QTcpServer: it keeps the first error of its
    // socket for good, so after one EAGAIN it takes EMFILE for a passing error and tries again at
    // once, for ever; and it queues accepted connections behind maxPendingConnections, which
    // clients still in their TLS handshake could fill.
    server_->pauseAccepting();
    acceptNotifier_ =
        std::make_unique<QSocketNotifier>(server_->socketDescriptor(), QSocketNotifier::Read);
    connect(acceptNotifier_.get(), &QSocketNotifier::activated, this, &MllpListener::acceptWaiting);
    return true;
}

void MllpListener::acceptWaiting() {
    const int listening = static_cast<int>(server_->socketDescriptor());
    for (;;) {
        const int descriptor = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor >= 0) {
            descriptorsExhausted_ = false;
            accept(descriptor);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            // No room for another connection: wait for others to close instead of spinning.
            acceptNotifier_->setEnabled(false);
            if (!descriptorsExhausted_) emit descriptorsExhausted();
            descriptorsExhausted_ = true;
            QTimer::singleShot(kDescriptorPauseMs, acceptNotifier_.get(),
                               [this] { acceptNotifier_->setEnabled(true); });
        }
        return;  // EAGAIN: none waiting
    }
}

quint16 MllpListener::port() const {
    return server_ ? server_->serverPort() : 0;
}

bool MllpListener::isListening() const {
    return server_ && server_->isListening();
}

void MllpListener::accept(qintptr descriptor) {
    if (tls_) {
        startHandshake(descriptor);
        return;
    }
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(static_cast<int>(descriptor));
        delete socket;
        return;
    }
    serve(socket);
}

// The socket stays a direct child of the listener until its handshake is done; it is served
// then, or dropped when it fails, ends or takes longer than the limit.
void MllpListener::startHandshake(qintptr descriptor) {
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(static_cast<int>(descriptor));
        delete socket;
        return;
    }
    const QString peer = PeerName(*socket);
    auto* limit = new QTimer(socket);
    limit->setSingleShot(true);
    const auto drop = [this, socket, peer](const QString& reason) {
        if (socket->parent() != this) return;  // served already, or dropped
        socket->setParent(nullptr);
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        emit connectionFailed(peer, reason);
    };
    connect(limit, &QTimer::timeout, this, [drop, this] {
        drop(QStringLiteral("no TLS handshake within %1 s")
                 .arg(static_cast<double>(handshakeTimeout_.count()) / 1000));
    });
    connect(socket, &QSslSocket::errorOccurred, this,
            [drop, socket](QAbstractSocket::SocketError) { drop(socket->errorString()); });
    connect(socket, &QSslSocket::encrypted, this, [this, socket, limit] {
        delete limit;
        socket->disconnect(this);
        serve(socket);
    });
    socket->setSslConfiguration(*tls_);
    limit->start(handshakeTimeout_);
    socket->startServerEncryption();
}

void MllpListener::serve(QTcpSocket* socket) {
    auto* connection = new MllpServerConnection(
        socket, maxFrameBytes_, handler_,
        [this](MllpServerConnection* from, MllpReply&& reply) { queue(from, std::move(reply)); },
        this);
    ++openConnections_;
    connect(connection, &MllpServerConnection::frameRefused, this, &MllpListener::frameRefused);
    connect(connection, &MllpServerConnection::partialFrameChanged, this,
            &MllpListener::countPartial);
    connect(connection, &MllpServerConnection::closed, this,
            [this](const QString& peer, quint64 skipped, quint64 dropped) {
                --openConnections_;
                emit connectionClosed(peer, skipped, dropped);
                emitStoppedWhenIdle();
            });
    emit connectionOpened(connection->peer());
    if (stopping_) connection->finish();
}

void MllpListener::countPartial(qint64 delta) {
    partialBytes_ = static_cast<std::size_t>(static_cast<qint64>(partialBytes_) + delta);
    if (partialBytes_ <= maxTotalBytes_) return;
    MllpServerConnection* largest = nullptr;
    for (MllpServerConnection* connection :
         findChildren<MllpServerConnection*>(Qt::FindDirectChildrenOnly)) {
        if (largest == nullptr || connection->partialFrameBytes() > largest->partialFrameBytes()) {
            largest = connection;
        }
    }
    if (largest == nullptr) return;
    emit memoryLimitReached(largest->peer(), largest->partialFrameBytes());
    largest->abort();  // its partial frame is counted out as it closes
}

void MllpListener::queue(MllpServerConnection* connection, MllpReply&& reply) {
    queued_.emplace_back(connection, std::move(reply));
    if (!commitTimer_.isActive()) commitTimer_.start();
}

void MllpListener::commitQueued() {
    const bool kept = !commit_ || commit_();
    std::vector<MllpServerConnection*> answered;
    for (auto& [connection, reply] : queued_) {
        // A connection whose client left still has its reply made: the message was taken.
        const std::string answer = reply.make(kept);
        if (connection.isNull()) continue;
        connection->addAnswer(answer);
        if (std::find(answered.begin(), answered.end(), connection) == answered.end()) {
            answered.push_back(connection);
        }
    }
    queued_.clear();
    for (MllpServerConnection* connection : answered) connection->answersAdded();
    emit committed();
}

void MllpListener::stop() {
    stopping_ = true;
    acceptNotifier_.reset();
    if (server_) server_->close();
    for (QSslSocket* handshaking : findChildren<QSslSocket*>(Qt::FindDirectChildrenOnly)) {
        handshaking->abort();
        delete handshaking;
    }
    for (MllpServerConnection* connection : findChildren<MllpServerConnection*>()) {
        connection->finish();
    }
    emitStoppedWhenIdle();
}

void MllpListener::emitStoppedWhenIdle() {
    if (stopping_ && openConnections_ == 0) {
        stopping_ = false;
        QMetaObject::invokeMethod(this, &MllpListener::stopped, Qt::QueuedConnection);
    }
}

}  // namespace segvane::net
