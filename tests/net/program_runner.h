#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// A program the tests start: segvane-mllp or a python3-hl7 script. Its output is gathered as
// it comes; it is killed if still running when the object goes.
class ProgramRunner {
public:
    ProgramRunner(const QString& program, const QStringList& arguments,
                  const QByteArray& input = {}) {
        process.start(program, arguments);
        process.write(input);
        process.closeWriteChannel();
    }
    ~ProgramRunner() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(2000);
        }
    }

    // segvane-mllp's "listening on ADDRESS:PORT" on standard error, or the python server's port
    // alone on standard output; 0 when none came.
    quint16 waitForPort(int ms = 5000) {
        static const QRegularExpression listening(QStringLiteral("listening on .*:(\\d+)\\n"));
        static const QRegularExpression alone(QStringLiteral("^(\\d+)\\n"));
        quint16 port = 0;
        (void)QTest::qWaitFor(
            [&] {
                QRegularExpressionMatch match = listening.match(QString::fromUtf8(err()));
                if (!match.hasMatch()) match = alone.match(QString::fromUtf8(out()));
                if (match.hasMatch()) port = match.captured(1).toUShort();
                return port != 0 || process.state() == QProcess::NotRunning;
            },
            ms);
        return port;
    }
    // True when it ended within the time.
    bool waitForExit(int ms = 8000) {
        return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, ms);
    }
    const QByteArray& out() {
        out_ += process.readAllStandardOutput();
        return out_;
    }
    const QByteArray& err() {
        err_ += process.readAllStandardError();
        return err_;
    }

    QProcess process;

private:
    QByteArray out_;
    QByteArray err_;
};

inline QString MllpProgram() {
    return QStringLiteral(SEGVANE_MLLP_PROGRAM);
}

inline QString PythonScript(const char* name) {
    return QStringLiteral(SEGVANE_SOURCE_DIR "/tests/net/python/") + QLatin1String(name);
}

// Debian's interpreter, which sees python3-hl7 (a python3 earlier on the PATH may not).
inline QString DebianPython() {
    return QStringLiteral("/usr/bin/python3");
}
