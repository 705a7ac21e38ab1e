/*
 * A test-side TCP client: the constructor wires readyRead to push every arriving chunk through one
 * MllpDecoder, which appends each completed frame to frames, then starts connecting. send writes
 * raw bytes with no framing added, and the wait methods run the event loop until enough frames
 * have come or the socket has closed.
 */
#pragma once

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>
#include <string>
#include <vector>

#include "mllp/mllp_framing.h"

namespace segvane::net {

// A plain TCP client for tests: sends raw bytes and collects the frames that come back.
class MllpTestClient {
public:
    explicit MllpTestClient(quint16 port, const QHostAddress& host = QHostAddress::LocalHost) {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            const QByteArray bytes = socket.readAll();
            decoder.Feed(std::string_view(bytes.constData(), bytes.size()), frames);
        });
        socket.connectToHost(host, port);
    }
    void send(const std::string& bytes) {
        socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    // frames only grows, so count is a total since construction, not the number of frames since
    // the last call.
    bool waitForFrames(std::size_t count, int ms = 5000) {
        return QTest::qWaitFor([&] { return frames.size() >= count; }, ms);
    }
    bool waitForClose(int ms = 5000) {
        return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; },
                               ms);
    }

    QTcpSocket socket;
    core::MllpDecoder decoder;
    std::vector<std::string> frames;
};

}  // namespace segvane::net
