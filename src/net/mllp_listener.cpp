#include "mllp_listener.h"

#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

namespace segvane::net {

namespace {

// Room for many clients connecting at the same moment.
constexpr int kListenBacklog = 256;

}  // namespace

MllpListener::MllpListener(MllpFrameHandler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

// The connections, children of this object, go first: they refer to the handler.
MllpListener::~MllpListener() {
    for (MllpServerConnection* connection : findChildren<MllpServerConnection*>()) {
        delete connection;
    }
}

bool MllpListener::listen(const QHostAddress& address, quint16 port) {
    if (tls_) {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(*tls_);
        connect(server.get(), &QSslServer::errorOccurred, this,
                [this](QSslSocket* socket, QAbstractSocket::SocketError) {
                    emit connectionFailed(PeerName(*socket), socket->errorString());
                });
        server_ = std::move(server);
    } else {
        server_ = std::make_unique<QTcpServer>();
    }
    server_->setListenBacklogSize(kListenBacklog);
    connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this,
            &MllpListener::acceptPending);
    stopping_ = false;
    if (!server_->listen(address, port)) {
        error_ = server_->errorString();
        server_.reset();
        return false;
    }
    return true;
}

quint16 MllpListener::port() const {
    return server_ ? server_->serverPort() : 0;
}

bool MllpListener::isListening() const {
    return server_ && server_->isListening();
}

void MllpListener::acceptPending() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        auto* connection = new MllpServerConnection(socket, maxFrameBytes_, handler_, this);
        ++openConnections_;
        connect(connection, &MllpServerConnection::frameRefused, this, &MllpListener::frameRefused);
        connect(connection, &MllpServerConnection::closed, this,
                [this](const QString& peer, quint64 skipped, quint64 dropped) {
                    --openConnections_;
                    emit connectionClosed(peer, skipped, dropped);
                    emitStoppedWhenIdle();
                });
        emit connectionOpened(connection->peer());
        if (stopping_) connection->finish();
    }
}

void MllpListener::stop() {
    stopping_ = true;
    if (server_) server_->close();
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
