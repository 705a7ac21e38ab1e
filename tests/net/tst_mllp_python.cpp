// Both directions against Debian's python3-hl7: its MLLPClient sending to segvane-mllp listen,
// and its asyncio start_hl7_server answering segvane-mllp send.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "program_runner.h"

class MllpPythonTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void pythonClientToOurListener() {
        // Port 0 leaves the choice of port to the system, so the port is read back with
        // waitForPort; the count of 3 matches the 3 messages the client script is told to send.
        ProgramRunner listen(MllpProgram(),
                             {"listen", "0", "--out", dir_.filePath("got.hl7"), "--count", "3"});
        const quint16 port = listen.waitForPort();
        QVERIFY(port != 0);
        ProgramRunner client(DebianPython(), {PythonScript("hl7_client.py"), "127.0.0.1",
                                              QString::number(port), "3"});
        QVERIFY(client.waitForExit());
        QVERIFY2(client.process.exitCode() == 0, client.err().constData());
        // The client prints one line for each answer it got: the acknowledgment code, a tab, then
        // the control id of the message it sent.
        QCOMPARE(client.out(), QByteArray("AA\tPY0\nAA\tPY1\nAA\tPY2\n"));
        // The listener must exit by itself after the third message, before the file it wrote is
        // read.
        QVERIFY(listen.waitForExit());
        QFile got(dir_.filePath("got.hl7"));
        QVERIFY(got.open(QIODevice::ReadOnly));
        const QByteArray written = got.readAll();
        // Every message from the client lands in the file, and the last one written ends with the
        // PID of PY2, so the messages are stored in the order they were sent.
        QCOMPARE(written.count("MSH|^~\\&|PYSEND|PYFAC|SEGVANE|TEST|"), 3);
        QVERIFY(written.endsWith("|PY2|P|2.5\rPID|1||2^^^HOSP^MR||DOE^JANE||19700101|F\r"));
    }

    void ourSenderToPythonServer() {
        QFile file(dir_.filePath("two.hl7"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The two messages use CR LF terminators; the expected output numbers them 1 and 2 with
        // their control ids C1 and C2.
        file.write(
            "MSH|^~\\&|S|SF|R|RF|20240101||ADT^A01|C1|P|2.5\r\nPID|1\r\n"
            "MSH|^~\\&|S|SF|R|RF|20240101||ORU^R01|C2|P|2.5\r\nOBX|1\r\n");
        file.close();
        struct Case {
            const char* code;
            int exitCode;
        };
        // The server answers every message with the given code; AA and CA leave send's exit code
        // at 0, and AE makes it 1.
        for (const Case c : {Case{"AA", 0}, Case{"CA", 0}, Case{"AE", 1}}) {
            ProgramRunner server(DebianPython(), {PythonScript("hl7_server.py"), c.code});
            const quint16 port = server.waitForPort();
            QVERIFY2(port != 0, server.err().constData());
            ProgramRunner send(MllpProgram(),
                               {"send", QStringLiteral("127.0.0.1:%1").arg(port), file.fileName()});
            QVERIFY(send.waitForExit());
            QCOMPARE(send.process.exitCode(), c.exitCode);
            // Each line holds the message number, its control id, the answer code and an empty
            // last column, for example "1\tC1\tAA\t".
            QCOMPARE(send.out(), QByteArray("1\tC1\t") + c.code + "\t\n2\tC2\t" + c.code + "\t\n");
        }
    }
};

QTEST_GUILESS_MAIN(MllpPythonTest)
#include "tst_mllp_python.moc"
