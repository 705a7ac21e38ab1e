// The sender against a peer in the test that answers late: one message at a time, answers in
// order, and nothing more after abort().
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include "mllp/mllp_ack.h"
#include "mllp_sender.h"

using namespace segvane;
using namespace segvane::net;

// Each slot builds its own peer on a local QTcpServer at a port the system picks, and watches
// MllpSender only through QSignalSpy on its signals.
class MllpSenderTest : public QObject {
    Q_OBJECT

private slots:
    void sendsTheNextMessageOnlyAfterTheAnswer() {
        // Answers each frame 100 ms after it came with "re:" and the message; notes any frame
        // that came while an answer was pending.
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost, 0));
        std::vector<std::string> got;
        bool overlapped = false;
        core::MllpDecoder decoder;
        QTcpSocket* socket = nullptr;
        connect(&peer, &QTcpServer::newConnection, this, [&] {
            socket = peer.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [&] {
                const QByteArray bytes = socket->readAll();
                const std::size_t before = got.size();
                decoder.Feed(std::string_view(bytes.constData(), bytes.size()), got);
                // Two or more frames decoded from a single read mean the sender did not wait for
                // the previous answer.
                overlapped = overlapped || got.size() > before + 1;
                // The message is captured by value, so if got.back() has changed by the time the
                // timer fires, a further frame came in while this answer was pending.
                QTimer::singleShot(100, socket, [&, message = got.back()] {
                    overlapped = overlapped || got.back() != message;
                    socket->write(QByteArray::fromStdString(core::MllpFrame("re:" + message)));
                });
            });
        });
        MllpSender sender;
        QSignalSpy answered(&sender, &MllpSender::answered);
        QSignalSpy finished(&sender, &MllpSender::finished);
        // The empty braces are the TLS settings, so the connection is plain TCP; 5 s is how long
        // each answer may take.
        sender.start("127.0.0.1", peer.serverPort(), {"MSH|1\r", "MSH|2\r", "MSH|3\r"}, {},
                     std::chrono::seconds(5));
        QVERIFY(finished.wait(5000));
        QVERIFY(!overlapped);
        QCOMPARE(answered.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // The first argument of answered is the index of the message, counted from 0, and the
            // second is the answer's bytes.
            QCOMPARE(answered.at(i).at(0).toInt(), i);
            QCOMPARE(answered.at(i).at(1).toByteArray(),
                     "re:MSH|" + QByteArray::number(i + 1) + "\r");
        }
    }

    // A peer that sends three AAs at connect before reading anything, and answers each message
    // with an AA for another control id first; the right answer follows only when it is honest.
    void onlyAnAnswerWithTheMessagesControlIdCounts_data() {
        QTest::addColumn<bool>("honest");
        QTest::newRow("right answers follow") << true;
        QTest::newRow("no right answer") << false;
    }

    void onlyAnAnswerWithTheMessagesControlIdCounts() {
        QFETCH(bool, honest);
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost, 0));
        core::MllpDecoder decoder;
        std::vector<std::string> got;
        QTcpSocket* socket = nullptr;
        const auto ack = [](const std::string& id) {
            return QByteArray::fromStdString(
                core::MllpFrame("MSH|^~\\&|||||||ACK|9\rMSA|AA|" + id + "\r"));
        };
        connect(&peer, &QTcpServer::newConnection, this, [&] {
            socket = peer.nextPendingConnection();
            // These three answers are written before the peer has read anything, so none of them
            // can belong to a message the sender has sent.
            socket->write(ack("X1") + ack("X2") + ack("X3"));
            connect(socket, &QTcpSocket::readyRead, socket, [&] {
                const QByteArray bytes = socket->readAll();
                const std::size_t before = got.size();
                decoder.Feed(std::string_view(bytes.constData(), bytes.size()), got);
                for (std::size_t i = before; i < got.size(); ++i) {
                    const std::string id = core::ReadControlId(got[i]);
                    // Each message first gets an answer for the id "not-T1" or "not-T2", and only
                    // an honest peer follows it with the answer for the right id.
                    socket->write(ack("not-" + id) + (honest ? ack(id) : QByteArray()));
                }
            });
        });
        MllpSender sender;
        QSignalSpy answered(&sender, &MllpSender::answered);
        QSignalSpy strays(&sender, &MllpSender::strayAnswer);
        QSignalSpy finished(&sender, &MllpSender::finished);
        QSignalSpy failed(&sender, &MllpSender::failed);
        sender.start("127.0.0.1", peer.serverPort(),
                     {"MSH|^~\\&|||||||ADT^A01|T1|P|2.5\r", "MSH|^~\\&|||||||ADT^A01|T2|P|2.5\r"},
                     {}, std::chrono::milliseconds(honest ? 3000 : 500));
        QVERIFY(QTest::qWaitFor([&] { return finished.size() + failed.size() > 0; }, 5000));
        QCOMPARE(finished.size(), honest ? 1 : 0);
        QCOMPARE(answered.size(), honest ? 2 : 0);
        for (int i = 0; i < answered.size(); ++i) {
            QCOMPARE(answered.at(i).at(0).toInt(), i);
            QCOMPARE(
                core::ReadAckFields(answered.at(i).at(1).toByteArray().toStdString()).controlId,
                "T" + std::to_string(i + 1));
        }
        // Honest: the 3 answers at connect plus "not-T1" and "not-T2" make 5 strays. Dishonest:
        // the run fails on T1, T2 is never sent, and 3 plus "not-T1" make 4.
        QCOMPARE(strays.size(), honest ? 5 : 4);
        // The first argument of failed is the index of the failed message, here the first one.
        if (!honest) QCOMPARE(failed.at(0).at(0).toInt(), 0);
    }

    void waitForAnAnswerStartsWhenTheMessageHasGoneOut() {
        // A peer that takes 1 MB every 50 ms, so that 32 MB take longer than the timeout to go
        // out (what the system holds after the last write drains within it); it answers once
        // the whole frame is in.
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost, 0));
        QTcpSocket* socket = nullptr;
        core::MllpDecoder decoder;
        std::vector<std::string> got;
        QTimer pace;
        connect(&peer, &QTcpServer::newConnection, this, [&] {
            socket = peer.nextPendingConnection();
            // A 1 MB read buffer keeps the unread bytes on the system's side, so the sender's
            // writes back up; the pace timer then drains 1 MB every 50 ms, and 32 MB take about
            // 1.6 s.
            socket->setReadBufferSize(1 << 20);
            pace.start(50);
        });
        connect(&pace, &QTimer::timeout, this, [&] {
            const QByteArray bytes = socket->read(1 << 20);
            decoder.Feed(std::string_view(bytes.constData(), bytes.size()), got);
            // The decoder gives a message only once the whole frame is in, so the answer goes out
            // after the last byte has arrived.
            if (!got.empty()) {
                pace.stop();
                socket->write(QByteArray::fromStdString(core::MllpFrame("MSA|AA\r")));
            }
        });
        MllpSender sender;
        QSignalSpy finished(&sender, &MllpSender::finished);
        QSignalSpy failed(&sender, &MllpSender::failed);
        QElapsedTimer clock;
        clock.start();
        sender.start("127.0.0.1", peer.serverPort(), {std::string(32 << 20, 'x')}, {},
                     std::chrono::milliseconds(500));
        QVERIFY(QTest::qWaitFor([&] { return finished.size() + failed.size() > 0; }, 9000));
        // No failure proves the 500 ms limit was counted from when the message had gone out, not
        // from start().
        QVERIFY2(failed.isEmpty(),
                 failed.isEmpty() ? "" : qPrintable(failed.at(0).at(1).toString()));
        QVERIFY(clock.elapsed() > 500);  // it did take longer than the timeout
    }

    void answerOverTheLimitEndsTheRun() {
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost, 0));
        connect(&peer, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = peer.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write(QByteArray::fromStdString(
                    core::MllpFrame("MSA|AA||" + std::string(200, 'x') + "\r")));
            });
        });
        MllpSender sender;
        // The answer below holds more than 200 bytes, well over the limit of 100.
        sender.setMaxAnswerBytes(100);
        QSignalSpy failed(&sender, &MllpSender::failed);
        sender.start("127.0.0.1", peer.serverPort(), {"MSH|1\r"}, {}, std::chrono::seconds(5));
        QVERIFY(failed.wait(3000));
        QCOMPARE(failed.at(0).at(1).toString(), "an answer over the limit of 100 bytes");
    }

    void abortSignalsNothingMore() {
        // The server accepts the connection but never reads from it or answers, so only the
        // timeout could end the run.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        MllpSender sender;
        QSignalSpy connected(&sender, &MllpSender::connected);
        QSignalSpy failed(&sender, &MllpSender::failed);
        sender.start("127.0.0.1", silent.serverPort(), {"MSH|1\r"}, {},
                     std::chrono::milliseconds(200));
        QVERIFY(connected.wait(5000));
        sender.abort();
        // 400 ms is twice the 200 ms timeout; without the abort that timeout would have emitted
        // failed.
        QTest::qWait(400);  // past the timeout
        QCOMPARE(failed.size(), 0);
    }
};

QTEST_GUILESS_MAIN(MllpSenderTest)
#include "tst_mllp_sender.moc"
