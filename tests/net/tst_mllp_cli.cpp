// segvane-mllp send and listen as programs, through loopback sockets only.
#include <signal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "mllp/mllp_ack.h"
#include "mllp_test_client.h"
#include "program_runner.h"

using namespace segvane;

namespace {

QByteArray Bytes(const std::string& text) {
    return QByteArray::fromStdString(text);
}

// Builds an MSH segment with the given message type and control id but no terminator, so each
// caller chooses "\r", "\n", or none at all (one.hl7 ends without one).
std::string Header(const std::string& type, const std::string& id) {
    return "MSH|^~\\&|SEND|SFAC|RECV|RFAC|20240101||" + type + "|" + id + "|P|2.5";
}

}  // namespace

class MllpCliTest : public QObject {
    Q_OBJECT

private:
    // Returns an empty path when the file cannot be created; the file closes when QFile goes out
    // of scope, so the bytes are on disk before a program is started with the path.
    QString write(const QString& name, const std::string& bytes) {
        QFile file(dir_.filePath(name));
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(Bytes(bytes));
        return file.fileName();
    }
    QByteArray read(const QString& name) {
        QFile file(dir_.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QString target(quint16 port) { return QStringLiteral("127.0.0.1:%1").arg(port); }

    // One temporary directory holds every slot's files, so names such as missing.hl7 must never be
    // created by any slot.
    QTemporaryDir dir_;

private slots:
    // The batch holds FHS/BHS/BTS/FTS wrapper lines, one message already framed by \v and \x1c\r,
    // and \r\n endings; lf.hl7 uses bare \n. The expected got.hl7 shows that the wrappers and
    // framing are dropped and every ending becomes \r.
    void sendAndListenOverLoopback() {
        const QString batch =
            write("batch.hl7", "FHS|^~\\&\r\nBHS|^~\\&\r\n\v" + Header("ADT^A01", "C1") +
                                   "\r\nPID|1\r\n\x1c\r\n" + Header("ADT^A08", "C\\F\\2") +
                                   "\r\nBTS|2\r\nFTS|1\r\n");
        const QString lf = write("lf.hl7", Header("ORU^R01", "C3") + "\nOBX|1\n");
        // Port 0 lets the system pick a free port; waitForPort reads the real one from the
        // "listening on" line. --count 3 makes listen exit by itself after three messages.
        ProgramRunner listen(MllpProgram(),
                             {"listen", "0", "--out", dir_.filePath("got.hl7"), "--count", "3"});
        const quint16 port = listen.waitForPort();
        QVERIFY(port != 0);
        ProgramRunner send(MllpProgram(), {"send", target(port), batch, lf});
        QVERIFY(send.waitForExit());
        QCOMPARE(send.process.exitCode(), 0);
        QCOMPARE(send.out(), QByteArray("1\tC1\tAA\t\n2\tC|2\tAA\t\n3\tC3\tAA\t\n"));
        QVERIFY(listen.waitForExit());  // --count 3
        QCOMPARE(listen.process.exitCode(), 0);
        QCOMPARE(read("got.hl7"),
                 Bytes(Header("ADT^A01", "C1") + "\rPID|1\r" + Header("ADT^A08", "C\\F\\2") + "\r" +
                       Header("ORU^R01", "C3") + "\rOBX|1\r"));
        // The listener logs each message on standard error with its type, control id and the code
        // it answered.
        QVERIFY(listen.err().contains("\tADT^A01\tC1\tAA\n"));
        QVERIFY(listen.err().contains("\tORU^R01\tC3\tAA\n"));
    }

    // --as-is sends the file's bytes unchanged, so the mixed \n and \r\n survive; without --out
    // the listener writes to standard output, and QProcess::terminate sends SIGTERM, after which a
    // normal exit with code 0 is expected.
    void asIsKeepsTerminatorsAndListenWritesToStandardOutputUntilSigterm() {
        const std::string message = Header("ADT^A01", "C1") + "\nPID|1\r\n";
        const QString file = write("mixed.hl7", "\v" + message + "\x1c\r\n");
        ProgramRunner listen(MllpProgram(), {"listen", "0"});
        const quint16 port = listen.waitForPort();
        QVERIFY(port != 0);
        ProgramRunner send(MllpProgram(), {"send", "--as-is", target(port), file});
        QVERIFY(send.waitForExit());
        QCOMPARE(send.process.exitCode(), 0);
        listen.process.terminate();
        QVERIFY(listen.waitForExit(3000));
        QCOMPARE(listen.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(listen.process.exitCode(), 0);
        // Only the message body is written: the \v start byte and \x1c\r end bytes from the file
        // are not part of the output.
        QCOMPARE(listen.out(), Bytes(message));
    }

    void listenerAnswersAeWhenItCannotWriteAndArWithoutHeader() {
        // Every write to /dev/full fails with "No space left on device", so each message is
        // answered AE and the sender exits 1.
        ProgramRunner listen(MllpProgram(), {"listen", "0", "--out", "/dev/full"});
        const quint16 port = listen.waitForPort();
        QVERIFY(port != 0);
        ProgramRunner send(MllpProgram(),
                           {"send", target(port), write("one.hl7", Header("ADT^A01", "C1"))});
        QVERIFY(send.waitForExit());
        QCOMPARE(send.process.exitCode(), 1);
        QCOMPARE(send.out(), QByteArray("1\tC1\tAE\tthe message could not be stored\n"));

        // A raw client is used so that a frame with no MSH segment can be sent; the listener can
        // read no header from it and answers AR.
        net::MllpTestClient client(port);
        client.send(core::MllpFrame("PID|1\r"));
        QVERIFY(client.waitForFrames(1));
        QCOMPARE(core::ReadAckFields(client.frames[0]).code, "AR");
        listen.process.terminate();
        QVERIFY(listen.waitForExit(3000));
        QCOMPARE(listen.process.exitCode(), 1);  // a message could not be written
        QVERIFY(listen.err().contains("cannot write the messages: No space left on device"));
    }

    // Each file is read when its messages are next: a later file that cannot be read ends the
    // run with status 2 after the messages before it were sent.
    void sendStopsAtAnUnreadableLaterFileAfterSendingTheOnesBefore() {
        ProgramRunner listen(MllpProgram(), {"listen", "0", "--out", dir_.filePath("later.hl7")});
        const quint16 port = listen.waitForPort();
        QVERIFY(port != 0);
        const QString missing = dir_.filePath("missing.hl7");
        ProgramRunner send(MllpProgram(),
                           {"send", target(port), write("first.hl7", Header("ADT^A01", "F1")),
                            missing, write("last.hl7", Header("ADT^A01", "L1"))});
        QVERIFY(send.waitForExit());
        // Exit status 2 is reported for the unreadable file even though the first message was
        // already accepted, and last.hl7 is never sent.
        QCOMPARE(send.process.exitCode(), 2);
        QCOMPARE(send.out(), QByteArray("1\tF1\tAA\t\n"));
        QVERIFY2(send.err().contains(missing.toUtf8() + ": No such file or directory"),
                 send.err().constData());
        // Only F1 reached the listener's file, confirming that nothing after the missing file was
        // sent.
        QCOMPARE(read("later.hl7"), Bytes(Header("ADT^A01", "F1") + "\r"));
    }

    void sendStopsOnTimeoutOnLostConnectionAndOnSignal() {
        // A peer that answers the first message of each connection and then goes silent, or
        // closes the connection.
        bool closeAfterFirst = false;
        // Counts frames across all connections to the peer; the SIGINT case below waits on it.
        std::size_t received = 0;
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost, 0));
        connect(&peer, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = peer.nextPendingConnection();
            // Each connection gets its own decoder, held by shared_ptr so it lives as long as the
            // lambda that feeds it.
            auto decoder = std::make_shared<core::MllpDecoder>();
            connect(socket, &QTcpSocket::readyRead, socket, [&, socket, decoder] {
                std::vector<std::string> frames;
                const QByteArray bytes = socket->readAll();
                decoder->Feed(std::string_view(bytes.constData(), bytes.size()), frames);
                received += frames.size();
                // Nothing is answered for a read that completed no frame or in which the decoder
                // had to skip bytes.
                if (frames.empty() || decoder->SkippedBytes() > 0) return;
                const auto header = core::ReadHeaderFields(frames[0]);
                // Only C1 is ever answered, so the sender is always left waiting for C2's answer,
                // until its timeout or the peer's close.
                if (header.controlId != "C1") return;
                socket->write(Bytes(core::MllpFrame(
                    core::BuildAck(header, core::AckCode::Accept, "", core::NextAckStamp()))));
                if (closeAfterFirst) socket->disconnectFromHost();
            });
        });
        const QString file =
            write("two.hl7", Header("ADT^A01", "C1") + "\r" + Header("ADT^A01", "C2") + "\r");
        struct Case {
            bool close;
            const char* reason;
        };
        // Both cases use --timeout 0.5; only how the peer treats C2 differs, and each needs its
        // own complaint.
        for (const Case c : {Case{false, "message 2 (C2): no answer within 0.5 s"},
                             Case{true, "message 2 (C2): the connection was closed by the peer"}}) {
            closeAfterFirst = c.close;
            QElapsedTimer clock;
            clock.start();
            ProgramRunner send(MllpProgram(),
                               {"send", "--timeout", "0.5", target(peer.serverPort()), file});
            QVERIFY(send.waitForExit(5000));
            QCOMPARE(send.process.exitCode(), 1);
            QCOMPARE(send.out(), QByteArray("1\tC1\tAA\t\n"));
            QVERIFY2(send.err().contains(c.reason), send.err().constData());
            // Finishing under 4 s shows the sender gave up at its timeout or on the close, rather
            // than waiting on longer.
            QVERIFY(clock.elapsed() < 4000);
        }

        // Interrupted while it waits for the second answer, into a pipe: the line of the first
        // is written out all the same.
        closeAfterFirst = false;
        received = 0;
        ProgramRunner send(MllpProgram(), {"send", target(peer.serverPort()), file});
        // Once the peer holds both frames, the sender has had C1 answered and is blocked waiting
        // for C2.
        QVERIFY(QTest::qWaitFor([&] { return received == 2; }, 5000));
        ::kill(static_cast<pid_t>(send.process.processId()), SIGINT);
        QVERIFY(send.waitForExit(3000));
        QCOMPARE(send.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(send.process.exitCode(), 1);
        QCOMPARE(send.out(), QByteArray("1\tC1\tAA\t\n"));
    }

    void badUsageAndUnreachablePeersExitTwo() {
        // Listening then closing leaves a port that nobody serves, so connecting to it is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const QString refused = target(closed.serverPort());
        closed.close();
        // This port stays held by the test process, so listen on it must fail.
        QTcpServer busy;
        QVERIFY(busy.listen(QHostAddress::LocalHost, 0));
        const QString file = write("ok.hl7", Header("ADT^A01", "C1"));
        const QString missing = dir_.filePath("missing.hl7");
        struct Case {
            QStringList arguments;
            QString complaint;
        };
        // Every case must exit with status 2 and put its complaint on standard error; 99999 is
        // above the largest TCP port, and --count=0 checks that the joined option form is read
        // like --count 0.
        const std::vector<Case> cases = {
            {{}, "no command given"},
            {{"fetch"}, "unknown command 'fetch'"},
            {{"send", "127.0.0.1", file}, "bad HOST:PORT '127.0.0.1'"},
            {{"send", "127.0.0.1:99999", file}, "bad HOST:PORT"},
            {{"send", "[::1]:2575"}, "no FILE given"},
            {{"send", "--ca", file, "--fingerprint", "00", "127.0.0.1:1", file},
             "cannot be used together"},
            {{"send", "--timeout", "0", "127.0.0.1:1", file}, "bad --timeout '0'"},
            {{"send", "--bind", "::", "127.0.0.1:1", file}, "'--bind' does not go with send"},
            {{"send", "--fingerprint", "abc", "127.0.0.1:1", file}, "bad --fingerprint 'abc'"},
            {{"send", "--ca", missing, "127.0.0.1:1", file}, missing},
            {{"send", "127.0.0.1:1", missing}, missing + ": No such file or directory"},
            {{"send", refused, file}, "cannot connect to " + refused + ": Connection refused"},
            {{"listen"}, "no PORT given"},
            {{"listen", "--count", "0", "1"}, "bad --count '0'"},
            {{"listen", "--count=0", "1"}, "bad --count '0'"},
            {{"listen", "1", "--out"}, "--out needs a value"},
            {{"listen", "--max-bytes", "12Q", "1"}, "bad --max-bytes '12Q'"},
            {{"listen", "--max-total=1X", "1"}, "bad --max-total '1X'"},
            {{"listen", "--tls-cert", file, "1"}, "--tls-cert and --tls-key go together"},
            {{"listen", "--bind", "nowhere", "0"}, "bad --bind 'nowhere'"},
            {{"listen", "--as-is", "0"}, "'--as-is' does not go with listen"},
            {{"listen", "--out", dir_.filePath("no/such/folder"), "0"}, "No such file"},
            {{"listen", "--tls-cert", file, "--tls-key", file, "0"}, "no PEM certificate"},
            {{"listen", QString::number(busy.serverPort())},
             QStringLiteral("cannot listen on 127.0.0.1:%1").arg(busy.serverPort())},
        };
        for (const Case& c : cases) {
            ProgramRunner run(MllpProgram(), c.arguments);
            QVERIFY(run.waitForExit(5000));
            QVERIFY2(run.process.exitCode() == 2, qPrintable(c.arguments.join(' ')));
            QVERIFY2(run.err().contains(c.complaint.toUtf8()), run.err().constData());
        }
        // --help is not an error: it exits 0 and prints usage on standard output.
        ProgramRunner help(MllpProgram(), {"--help"});
        QVERIFY(help.waitForExit());
        QCOMPARE(help.process.exitCode(), 0);
        QVERIFY(help.out().startsWith("Usage: segvane-mllp send"));
    }

    void listenerSurvivesBadPeersAndServesFiftyClientsUntilSigint() {
        // 1K is read as 1024 bytes, as the "over 1024 bytes" message below shows.
        ProgramRunner listen(MllpProgram(), {"listen", "0", "--max-bytes", "1K", "--out",
                                             dir_.filePath("many.hl7")});
        const quint16 port = listen.waitForPort();
        QVERIFY(port != 0);
        {
            net::MllpTestClient big(port);
            // The leading "garbage" is skipped as bytes outside a frame, and the 1025-byte frame
            // is one over the limit, so it is refused and the connection closed.
            big.send("garbage" + core::MllpFrame(std::string(1025, 'x')));
            QVERIFY(big.waitForClose());
            net::MllpTestClient half(port);
            // One whole frame, then a start byte and a header with no end; leaving the block
            // destroys both clients, so the listener sees a connection end inside a frame.
            half.send(core::MllpFrame(Header("ADT^A01", "whole")) + "\v" +
                      Header("ADT^A01", "half"));
            QVERIFY(half.waitForFrames(1));
        }
        constexpr int kClients = 50, kEach = 10;
        std::vector<std::unique_ptr<net::MllpTestClient>> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.push_back(std::make_unique<net::MllpTestClient>(port));
            std::string bytes;
            for (int m = 0; m < kEach; ++m) {
                core::AppendMllpFrame(bytes,
                                      Header("ADT^A01", std::to_string(c * kEach + m)) + "\r");
            }
            clients.back()->send(bytes);
        }
        for (const auto& client : clients) QVERIFY(client->waitForFrames(kEach));
        ::kill(static_cast<pid_t>(listen.process.processId()), SIGINT);
        QVERIFY(listen.waitForExit(3000));
        QCOMPARE(listen.process.exitCode(), 0);
        QVERIFY(listen.err().contains("a frame over 1024 bytes was refused"));
        QVERIFY(listen.err().contains("bytes outside complete frames were skipped"));
        QVERIFY(listen.err().contains("the connection ended inside a frame"));
        const QByteArray written = read("many.hl7");
        // 1 for the "whole" message plus 50 × 10 = 500 from the clients; the refused frame and the
        // half frame are not written.
        QCOMPARE(written.count("MSH|"), 1 + kClients * kEach);
        // Ids 0, 257 and 499 spot-check the first, a middle and the last of the 500 messages.
        for (int id : {0, 257, kClients * kEach - 1}) {
            QVERIFY(written.contains(Bytes("|" + std::to_string(id) + "|P|2.5\r")));
        }
    }
};

QTEST_GUILESS_MAIN(MllpCliTest)
#include "tst_mllp_cli.moc"
