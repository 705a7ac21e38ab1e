// TLS between segvane-mllp send and listen, with certificates that openssl makes for the test.
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "mllp_listener.h"
#include "mllp_sender.h"
#include "program_runner.h"
#include "tls_settings.h"

// initTestCase makes an EC and an RSA certificate in dir_ and notes their fingerprints; every
// other slot relies on those files and on fingerprints_.
class MllpTlsTest : public QObject {
    Q_OBJECT

private:
    // A self-signed certificate for 127.0.0.1 with a key of the given openssl -newkey kind;
    // returns its SHA-256 fingerprint as openssl prints it ("AB:CD:...").
    QString makeCertificate(const QString& name, const QStringList& keyKind) {
        // -nodes writes the key unencrypted so the listener can read it without a passphrase, and
        // the IP subjectAltName lets the certificate match 127.0.0.1.
        QProcess openssl;
        openssl.start("openssl", QStringList{"req", "-x509", "-newkey"} + keyKind +
                                     QStringList{"-nodes", "-days", "2", "-subj", "/CN=localhost",
                                                 "-addext", "subjectAltName=IP:127.0.0.1",
                                                 "-keyout", dir_.filePath(name + "-key.pem"),
                                                 "-out", dir_.filePath(name + ".pem")});
        // An empty string marks failure, and initTestCase checks for it.
        if (!openssl.waitForFinished(8000) || openssl.exitCode() != 0) return {};
        openssl.start("openssl", {"x509", "-noout", "-fingerprint", "-sha256", "-in",
                                  dir_.filePath(name + ".pem")});
        if (!openssl.waitForFinished(5000)) return {};
        // 95 characters are 32 bytes written as 64 hex digits joined by 31 colons.
        static const QRegularExpression hex(QStringLiteral("=([0-9A-F:]{95})"));
        return hex.match(QString::fromLatin1(openssl.readAllStandardOutput())).captured(1);
    }

    QTemporaryDir dir_;
    QString message_;
    QMap<QString, QString> fingerprints_;  // of the certificates made, by key kind

private slots:
    void initTestCase() {
        QFile file(dir_.filePath("one.hl7"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("MSH|^~\\&|S||R||||ADT^A01|T1|P|2.5\rPID|1\r");
        message_ = file.fileName();
        // The key kind is both the map key and the stem of the file names, so "ec" gives ec.pem
        // and ec-key.pem.
        fingerprints_["ec"] =
            makeCertificate("ec", {"ec", "-pkeyopt", "ec_paramgen_curve:prime256v1"});
        fingerprints_["rsa"] = makeCertificate("rsa", {"rsa:2048"});
        for (const QString& fingerprint : fingerprints_) {
            QVERIFY2(!fingerprint.isEmpty(), "openssl made no certificate");
        }
    }

    void sendTrustsTheCaFileOrThePinnedFingerprintOnly_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("EC key") << "ec";
        QTest::newRow("RSA key") << "rsa";
    }

    void sendTrustsTheCaFileOrThePinnedFingerprintOnly() {
        QFETCH(QString, kind);
        const QString fingerprint = fingerprints_[kind];
        const QString certificate = dir_.filePath(kind + ".pem");
        ProgramRunner listen(MllpProgram(),
                             {"listen", "0", "--tls-cert", certificate, "--tls-key",
                              dir_.filePath(kind + "-key.pem"), "--out", dir_.filePath("got.hl7")});
        const quint16 port = listen.waitForPort();
        QVERIFY2(port != 0, listen.err().constData());
        const QString target = QStringLiteral("127.0.0.1:%1").arg(port);
        // Only the first two hex digits become 00, so "AB:CD:..." turns into "00:CD:..." and keeps
        // the form of a valid fingerprint.
        const QString otherPin = QString(fingerprint).replace(QRegularExpression("^.."), "00");
        struct Case {
            QStringList options;
            int exitCode;
        };
        // Exit code 2 is expected wherever send refuses the server's certificate.
        for (const Case& c : {
                 Case{{"--ca", certificate}, 0}, Case{{"--fingerprint", fingerprint}, 0},
                 Case{{"--fingerprint", fingerprint.toLower().remove(':')}, 0},
                 Case{{"--fingerprint", otherPin}, 2},
                 Case{{"--tls"}, 2},  // the system does not trust it
             }) {
            ProgramRunner send(MllpProgram(), QStringList{"send", "--timeout", "5"} + c.options +
                                                  QStringList{target, message_});
            QVERIFY(send.waitForExit());
            QVERIFY2(send.process.exitCode() == c.exitCode,
                     qPrintable(c.options.join(' ') + ": " + send.err()));
            // A success prints the single answer line; a refused certificate prints nothing on
            // standard output.
            QCOMPARE(send.out(), c.exitCode == 0 ? QByteArray("1\tT1\tAA\t\n") : QByteArray());
        }
        // A client that does not speak TLS gets no answer, and the listener goes on.
        ProgramRunner plain(MllpProgram(), {"send", "--timeout", "0.5", target, message_});
        QVERIFY(plain.waitForExit());
        QVERIFY(plain.process.exitCode() != 0);
        // A TLS send after the plain client shows the listener is still serving.
        ProgramRunner again(MllpProgram(), {"send", "--ca", certificate, target, message_});
        QVERIFY(again.waitForExit());
        QCOMPARE(again.process.exitCode(), 0);
    }

    // Port scanners and health checks: hundreds of clients that connect and hang up, or connect
    // and say nothing, neither stop the listener nor keep their places past the handshake limit.
    void halfOpenFloodLeavesTheListenerServing() {
        QString error;
        const auto configuration = segvane::net::ServerTlsConfiguration(
            dir_.filePath("ec.pem"), dir_.filePath("ec-key.pem"), &error);
        QVERIFY2(configuration, qPrintable(error));
        int answered = 0;
        // The handler counts the messages that reach it, and every one is answered with AA.
        segvane::net::MllpListener listener([&](const std::string&, const QString&) {
            ++answered;
            return std::string("MSA|AA\r");
        });
        listener.setTls(*configuration);
        // 1.5 s is the handshake limit after which the silent clients are dropped.
        listener.setHandshakeTimeout(std::chrono::milliseconds(1500));
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        QSignalSpy failed(&listener, &segvane::net::MllpListener::connectionFailed);
        const auto sendOne = [&] {
            segvane::net::ClientTls tls;
            tls.enabled = true;
            // The pin is the only trust given here; no CA certificates are set.
            tls.pinnedSha256 = *segvane::net::ParseSha256Fingerprint(fingerprints_["ec"]);
            segvane::net::MllpSender sender;
            QSignalSpy finished(&sender, &segvane::net::MllpSender::finished);
            sender.start("127.0.0.1", listener.port(), {"MSH|1\r"}, tls, std::chrono::seconds(3));
            return QTest::qWaitFor([&] { return finished.size() > 0; }, 3000);
        };

        std::vector<std::unique_ptr<QTcpSocket>> silent;
        // Of the 300 clients, those with i divisible by 3, 100 in all, hang up as soon as they
        // connect, and the other 200 stay silent.
        for (int i = 0; i < 300; ++i) {
            silent.push_back(std::make_unique<QTcpSocket>());
            silent.back()->connectToHost(QHostAddress::LocalHost, listener.port());
            if (i % 3 == 0) {  // connects and hangs up at once
                QTcpSocket& quitter = *silent.back();
                QObject::connect(&quitter, &QTcpSocket::connected, &quitter,
                                 [&quitter] { quitter.abort(); });
            }
        }
        // The 100 clients that hung up fail first, well before the handshake limit.
        QVERIFY(QTest::qWaitFor([&] { return failed.size() >= 100; }, 3000));
        // This send must get through while the 200 silent clients still hold their connections.
        QVERIFY2(sendOne(), "no answer while half-open clients wait");
        // The silent ones are dropped at the limit, and nothing is left to hold a place.
        QVERIFY(QTest::qWaitFor([&] { return failed.size() >= 300; }, 3000));
        QVERIFY(failed.last().at(1).toString().contains("handshake"));
        QVERIFY(sendOne());
        // Two, because only the two sends completed a handshake and reached the handler.
        QCOMPARE(answered, 2);
    }

    void pinIsCheckedEvenForATrustedCertificate() {
        const QString fingerprint = fingerprints_["rsa"];
        QString error;
        const auto configuration = segvane::net::ServerTlsConfiguration(
            dir_.filePath("rsa.pem"), dir_.filePath("rsa-key.pem"), &error);
        QVERIFY2(configuration, qPrintable(error));
        segvane::net::MllpListener listener(
            [](const std::string&, const QString&) { return std::string("MSA|AA\r"); });
        listener.setTls(*configuration);
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        // The wrong pin comes first: the CA file trusts the certificate, yet a pin that does not
        // match must still refuse it.
        for (const bool samePin : {false, true}) {
            segvane::net::ClientTls tls;
            tls.enabled = true;
            tls.caCertificates = *segvane::net::ReadCertificates(dir_.filePath("rsa.pem"), &error);
            tls.pinnedSha256 = *segvane::net::ParseSha256Fingerprint(
                samePin ? fingerprint : QString(64, QLatin1Char('a')));
            segvane::net::MllpSender sender;
            QSignalSpy finished(&sender, &segvane::net::MllpSender::finished);
            QSignalSpy refused(&sender, &segvane::net::MllpSender::connectFailed);
            sender.start("127.0.0.1", listener.port(), {"MSH|1\r"}, tls, std::chrono::seconds(5));
            QVERIFY(QTest::qWaitFor([&] { return finished.size() + refused.size() > 0; }, 5000));
            QCOMPARE(finished.size(), samePin ? 1 : 0);
            // connectFailed carries the reason as its first argument, and it must name the pinned
            // fingerprint.
            if (!samePin) QVERIFY(refused.at(0).at(0).toString().contains("pinned fingerprint"));
        }
    }
};

QTEST_GUILESS_MAIN(MllpTlsTest)
#include "tst_mllp_tls.moc"
