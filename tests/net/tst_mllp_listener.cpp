// The listener through real loopback sockets: framing in pieces, bad peers, big messages, many
// clients, a client that never reads, and stopping.
#include <sys/resource.h>
#include <unistd.h>

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "mllp/mllp_ack.h"
#include "mllp_listener.h"
#include "mllp_test_client.h"

using namespace segvane;
using namespace segvane::net;

// Each slot gets a fresh listener from init(); answer() records what reached the listener's
// callback so slots can compare it with what clients got back.
class MllpListenerTest : public QObject {
    Q_OBJECT

private:
    // Answers "ok:" and the message's first bytes, or the whole message back when echoing;
    // takes no more than acceptLimit_ messages.
    std::optional<std::string> answer(const std::string& message) {
        // std::nullopt means the message is not taken; the stop test shows the listener then
        // closes that connection.
        if (received_.size() == acceptLimit_) return std::nullopt;
        received_.push_back(message);
        return echo_ ? message : "ok:" + message.substr(0, 16);
    }

    std::unique_ptr<MllpListener> listener_;
    std::vector<std::string> received_;
    std::size_t acceptLimit_ = 0;
    bool echo_ = false;

private slots:
    // Runs before every slot: a new listener on a port chosen by the system, with no accept limit
    // and no echo.
    void init() {
        received_.clear();
        acceptLimit_ = SIZE_MAX;
        echo_ = false;
        listener_ = std::make_unique<MllpListener>(
            [this](const std::string& message, const QString&) { return answer(message); });
        QVERIFY(listener_->listen(QHostAddress::LocalHost, 0));
    }

    void framesInPiecesWithGarbageAreAnsweredInOrder() {
        MllpTestClient client(listener_->port());
        const std::string bytes = "noise" + core::MllpFrame("MSH|1\r") + "\r\n" +
                                  core::MllpFrame("MSH|2\r") + core::MllpFrame("MSH|3\r");
        // Sent in 4-byte pieces with a 1 ms wait between them, so frame markers and bodies are
        // split across reads; the "noise" and "\r\n" between frames must be skipped.
        for (std::size_t at = 0; at < bytes.size(); at += 4) {
            client.send(bytes.substr(at, 4));
            QTest::qWait(1);
        }
        QVERIFY(client.waitForFrames(3));
        QCOMPARE(client.frames,
                 (std::vector<std::string>{"ok:MSH|1\r", "ok:MSH|2\r", "ok:MSH|3\r"}));
        QCOMPARE(received_, (std::vector<std::string>{"MSH|1\r", "MSH|2\r", "MSH|3\r"}));
    }

    void halfFrameThenDisconnectLosesOnlyThatFrame() {
        QSignalSpy closed(listener_.get(), &MllpListener::connectionClosed);
        {
            MllpTestClient bad(listener_->port());
            // "\x01\x02garbage" is 2 + 7 = 9 skipped bytes, and "MSH|half" is 8 bytes left in an
            // unfinished frame when the client disconnects.
            bad.send("\x01\x02garbage" + core::MllpFrame("MSH|whole\r") + "\vMSH|half");
            QVERIFY(bad.waitForFrames(1));
            bad.socket.disconnectFromHost();
        }
        QVERIFY(closed.wait(5000));
        QCOMPARE(closed.at(0).at(1).toULongLong(), 9u);  // the garbage
        QCOMPARE(closed.at(0).at(2).toULongLong(), 8u);  // "MSH|half"
        MllpTestClient good(listener_->port());
        good.send(core::MllpFrame("MSH|next\r"));
        QVERIFY(good.waitForFrames(1));
        QCOMPARE(received_, (std::vector<std::string>{"MSH|whole\r", "MSH|next\r"}));
    }

    void frameOverTheLimitIsRefusedAndItsConnectionClosed() {
        // A new listener replaces init's one so the frame limit is set before it starts listening.
        listener_ = std::make_unique<MllpListener>(
            [this](const std::string& message, const QString&) { return answer(message); });
        listener_->setMaxFrameBytes(1000);
        QVERIFY(listener_->listen(QHostAddress::LocalHost, 0));
        QSignalSpy refused(listener_.get(), &MllpListener::frameRefused);
        MllpTestClient client(listener_->port());
        std::string big = "MSH|^~\\&|||||||ADT^A01|BIG|P|2.5\rOBX|";
        // The first frame is exactly 1000 bytes and must pass; this one is 1001, one over, and its
        // header still gives the refusal the control id BIG.
        big.resize(1001, 'b');
        client.send(core::MllpFrame(std::string(1000, 'a')) + core::MllpFrame(big) +
                    core::MllpFrame("MSH|after\r"));
        QVERIFY(client.waitForClose());
        QCOMPARE(refused.size(), 1);
        QCOMPARE(client.frames.size(), 2u);  // the answer to the first, then an AR
        const core::AckFields refusal = core::ReadAckFields(client.frames[1]);
        QCOMPARE(refusal.code, "AR");
        QCOMPARE(refusal.controlId, "BIG");
        QVERIFY2(refusal.text.find("limit of 1000 bytes") != std::string::npos,
                 refusal.text.c_str());
        // MSH|after never reaches the callback because the connection is closed after the refusal.
        QCOMPARE(received_, std::vector<std::string>{std::string(1000, 'a')});
    }

    // Clients that each send part of a big frame: when all of them together go over the total
    // limit, the one with the largest is closed, and the others go on.
    void overTheTotalLimitTheLargestPartialFrameIsDropped() {
        // The limit is 1 MiB, 1,048,576 bytes: the first two partial frames make about 800,000
        // bytes, and the third takes the total to about 1,200,000, so the 500,000-byte one is
        // dropped.
        listener_->setMaxTotalBytes(1 << 20);
        QSignalSpy dropped(listener_.get(), &MllpListener::memoryLimitReached);
        std::vector<std::unique_ptr<MllpTestClient>> clients;
        for (const std::size_t bytes : {300'000u, 500'000u, 400'000u}) {
            clients.push_back(std::make_unique<MllpTestClient>(listener_->port()));
            clients.back()->send("\vMSH|" + std::string(bytes, 'x'));
            // The pause lets each client's bytes arrive before the next client connects.
            QTest::qWait(100);
        }
        QVERIFY(clients[1]->waitForClose());
        QCOMPARE(dropped.size(), 1);
        QVERIFY(dropped.at(0).at(1).toULongLong() >= 500'000u);
        // Completing client 0's frame with the end bytes shows its partial frame was kept.
        clients[0]->send("\x1c\r");
        QVERIFY(clients[0]->waitForFrames(1));
        QCOMPARE(clients[2]->socket.state(), QAbstractSocket::ConnectedState);
    }

    void fiftyMegabyteMessageArrivesWhole() {
        std::string message = "MSH|^~\\&|big\rOBX|1|ED|||";
        // 50 << 20 is 52,428,800 bytes, plus the closing '\r'; the wait is raised to 8 s for it.
        message.resize(50u << 20, 'Z');
        message += '\r';
        MllpTestClient client(listener_->port());
        client.send(core::MllpFrame(message) + core::MllpFrame("MSH|small\r"));
        QVERIFY(client.waitForFrames(2, 8000));
        QCOMPARE(received_.size(), 2u);
        QVERIFY(received_[0] == message);
    }

    void fiftyClientsAtOnceAreAllServed() {
        constexpr int kClients = 50;
        constexpr int kMessages = 20;
        std::vector<std::unique_ptr<MllpTestClient>> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.push_back(std::make_unique<MllpTestClient>(listener_->port()));
        }
        for (int c = 0; c < kClients; ++c) {
            std::string bytes;
            for (int m = 0; m < kMessages; ++m) {
                // The frames carry no trailing \r; even "MSH|49.19" is under 16 bytes, so every
                // answer holds the whole message.
                core::AppendMllpFrame(bytes, "MSH|" + std::to_string(c) + "." + std::to_string(m));
            }
            clients[c]->send(bytes);
        }
        for (int c = 0; c < kClients; ++c) {
            QVERIFY(clients[c]->waitForFrames(kMessages));
            QCOMPARE(clients[c]->frames.back(),
                     "ok:MSH|" + std::to_string(c) + "." + std::to_string(kMessages - 1));
        }
        QCOMPARE(received_.size(), std::size_t{kClients * kMessages});
    }

    // Several clients pipelining: their messages share commits, and each answer is made after
    // the commit that holds its message (the first commit fails: its messages say so).
    void messagesThatComeTogetherShareACommitAndAreAnsweredAfterIt() {
        int commits = 0;
        listener_ = std::make_unique<MllpListener>(
            [&](const std::string& message, const QString&) -> std::optional<MllpReply> {
                const int commit = commits;
                return MllpReply([message, commit, &commits](bool kept) {
                    return (kept ? "ok:" : "lost:") + message +
                           (commit == commits - 1 ? "" : " (made in another commit)");
                });
            });
        // The first call makes commits 1, so that commit fails; every later one succeeds.
        listener_->setCommit([&] { return ++commits > 1; });
        QVERIFY(listener_->listen(QHostAddress::LocalHost, 0));
        constexpr int kClients = 4;
        constexpr int kMessages = 50;
        std::vector<std::unique_ptr<MllpTestClient>> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.push_back(std::make_unique<MllpTestClient>(listener_->port()));
            // All clients are connected before any sends, so their messages arrive close together
            // and can share commits.
            QVERIFY(clients.back()->socket.waitForConnected(5000));
        }
        for (int c = 0; c < kClients; ++c) {
            std::string bytes;
            for (int m = 0; m < kMessages; ++m) {
                core::AppendMllpFrame(bytes, "MSH|" + std::to_string(c) + "." + std::to_string(m));
            }
            clients[c]->send(bytes);
            clients[c]->socket.flush();
        }
        int lost = 0;
        for (int c = 0; c < kClients; ++c) {
            QVERIFY(clients[c]->waitForFrames(kMessages));
            for (int m = 0; m < kMessages; ++m) {
                const std::string message = "MSH|" + std::to_string(c) + "." + std::to_string(m);
                const std::string& got = clients[c]->frames[m];
                QVERIFY2(got == "ok:" + message || got == "lost:" + message, got.c_str());
                lost += got.starts_with("lost:");
            }
        }
        QVERIFY(lost > 0);
        // Fewer than 200 / 4 = 50 commits for 200 messages shows messages were grouped into
        // commits.
        QVERIFY2(commits < kClients * kMessages / 4, std::to_string(commits).c_str());
    }

    void clientThatNeverReadsIsHeldBackWhileOthersAreServed() {
        echo_ = true;
        MllpTestClient greedy(listener_->port());
        // Qt takes no more than this from the kernel for a socket nobody reads.
        greedy.socket.setReadBufferSize(65536);
        // With readyRead cut off and a 64 KiB read buffer, the client never takes its answers, so
        // echoed answers, as large as the messages, pile up on the listener's side.
        QObject::disconnect(&greedy.socket, &QTcpSocket::readyRead, nullptr, nullptr);
        const std::string frame = core::MllpFrame("MSH|" + std::string(10000, 'x') + "\r");
        std::string bytes;
        for (int i = 0; i < 4000; ++i) bytes += frame;  // 40 MB
        greedy.send(bytes);
        QTest::qWait(500);

        MllpTestClient polite(listener_->port());
        polite.send(core::MllpFrame("MSH|polite\r"));
        QVERIFY(polite.waitForFrames(1));
        QCOMPARE(polite.frames[0], "MSH|polite\r");
        // The listener stopped reading the greedy client: most of what it sent still waits.
        QVERIFY(greedy.socket.bytesToWrite() > 0);
        // Fewer than 3000 of the 4000 frames reached the callback, since answers the client never
        // reads hold the listener back.
        QVERIFY(received_.size() < 3000);
    }

    // More clients than the process may open files: the listener waits for room instead of
    // spinning, says so once, and serves the waiting clients once others have left.
    void atTheDescriptorLimitTheListenerPausesWithoutSpinning() {
        QSignalSpy full(listener_.get(), &MllpListener::descriptorsExhausted);
        {  // a client served before, as a listener that has run a while has had
            MllpTestClient early(listener_->port());
            early.send(core::MllpFrame("MSH|early\r"));
            QVERIFY(early.waitForFrames(1));
        }
        // Another process opens 60 connections on a line of input and holds them until its
        // input closes.
        QProcess holder;
        holder.start("/usr/bin/python3",
                     {"-c", QStringLiteral("import socket,sys\nsys.stdin.readline()\n"
                                           "s=[socket.create_connection(('127.0.0.1',%1)) "
                                           "for _ in range(60)]\nprint(len(s),flush=True)\n"
                                           "sys.stdin.read()")
                                .arg(listener_->port())});
        QVERIFY(holder.waitForStarted(5000));
        rlimit saved{};
        QVERIFY(getrlimit(RLIMIT_NOFILE, &saved) == 0);
        // dup(0) returns the lowest free descriptor number; closing it again leaves the count
        // unchanged.
        const int lowestFree = dup(0);
        close(lowestFree);
        rlimit low = saved;
        // Room for about 30 more descriptors, while the holder opens 60 connections, so the
        // listener reaches the limit.
        low.rlim_cur = static_cast<rlim_t>(lowestFree + 30);
        QVERIFY(setrlimit(RLIMIT_NOFILE, &low) == 0);
        holder.write("go\n");
        QVERIFY(QTest::qWaitFor([&] { return holder.canReadLine(); }, 5000));
        // Lets the listener meet the limit before the CPU measurement starts.
        QTest::qWait(200);
        rusage before{};
        // RUSAGE_THREAD measures only this thread, where the listener runs on the event loop;
        // under 300 ms of CPU in 1 s shows it is not spinning.
        getrusage(RUSAGE_THREAD, &before);
        QTest::qWait(1000);
        rusage after{};
        getrusage(RUSAGE_THREAD, &after);
        const auto cpuMs = [](const rusage& r) {
            return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000 +
                   (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000;
        };
        const long spent = cpuMs(after) - cpuMs(before);
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(5000));
        // The limit is restored before the checks that can fail, so a failure does not leave the
        // process short of descriptors.
        QVERIFY(setrlimit(RLIMIT_NOFILE, &saved) == 0);
        QVERIFY2(spent < 300, qPrintable(QStringLiteral("%1 ms of CPU in 1 s").arg(spent)));
        QCOMPARE(full.size(), 1);
        MllpTestClient late(listener_->port());
        late.send(core::MllpFrame("MSH|late\r"));
        // After the holder exits its connections close, and a new client must be served again.
        QVERIFY(late.waitForFrames(1));
    }

    void stopDeliversTheAnswersGivenThenCloses() {
        // The third message is not taken, which makes the listener close the connection after
        // answering the first two.
        acceptLimit_ = 2;
        QSignalSpy stopped(listener_.get(), &MllpListener::stopped);
        MllpTestClient client(listener_->port());
        client.send(core::MllpFrame("MSH|1\r") + core::MllpFrame("MSH|2\r") +
                    core::MllpFrame("MSH|3\r"));
        QVERIFY(client.waitForClose());  // the third is not taken: the connection closes
        QCOMPARE(client.frames.size(), 2u);
        MllpTestClient idle(listener_->port());
        QVERIFY(QTest::qWaitFor([&] { return idle.socket.state() == QTcpSocket::ConnectedState; }));
        // stop() must close idle connections too and stop listening, so a client connecting
        // afterwards is closed as well.
        listener_->stop();
        QVERIFY(stopped.wait(5000));
        QVERIFY(idle.waitForClose());
        QVERIFY(!listener_->isListening());
        MllpTestClient late(listener_->port());
        QVERIFY(late.waitForClose());
        QCOMPARE(received_.size(), 2u);
    }
};

QTEST_GUILESS_MAIN(MllpListenerTest)
#include "tst_mllp_listener.moc"
