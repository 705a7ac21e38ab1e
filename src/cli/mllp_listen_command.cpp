#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "io/message_appender.h"
#include "mllp/mllp_ack.h"
#include "mllp_commands.h"
#include "mllp_listener.h"
#include "termination_signals.h"
#include "tls_settings.h"

namespace segvane::cli {

namespace {

void Note(const QString& peer, const std::string& what) {
    Complain(peer.toStdString() + ": " + what);
}

// Reports what happens to connections on standard error.
void ReportConnections(net::MllpListener& listener, std::uint64_t maxBytes) {
    QObject::connect(&listener, &net::MllpListener::frameRefused, [maxBytes](const QString& peer) {
        Note(peer, "a frame over " + std::to_string(maxBytes) +
                       " bytes was refused; the connection is closed");
    });
    QObject::connect(
        &listener, &net::MllpListener::connectionClosed,
        [](const QString& peer, quint64 skipped, quint64 dropped) {
            if (dropped > 0) {
                Note(peer, "the connection ended inside a frame; its " + std::to_string(dropped) +
                               " bytes were dropped");
            }
            if (skipped > 0) {
                Note(peer, std::to_string(skipped) + " bytes outside complete frames were skipped");
            }
        });
    QObject::connect(
        &listener, &net::MllpListener::connectionFailed,
        [](const QString& peer, const QString& reason) { Note(peer, reason.toStdString()); });
}

}  // namespace

int RunListen(const MllpArguments& arguments) {
    std::FILE* out = stdout;
    bool lineOpen = false;
    if (!arguments.outFile.empty()) {
        lineOpen = core::EndsInsideLine(arguments.outFile.c_str());
        out = std::fopen(arguments.outFile.c_str(), "ab");
        if (out == nullptr) {
            Complain(arguments.outFile + ": " + std::strerror(errno));
            return 2;
        }
    }
    core::MessageAppender appender(out, lineOpen);

    std::optional<QSslConfiguration> tls;
    if (!arguments.tlsCertificate.empty()) {
        QString error;
        tls = net::ServerTlsConfiguration(QString::fromStdString(arguments.tlsCertificate),
                                          QString::fromStdString(arguments.tlsKey), &error);
        if (!tls) {
            Complain(error.toStdString());
            return 2;
        }
    }
    QHostAddress address;
    if (arguments.bind == "localhost") {
        address = QHostAddress::LocalHost;
    } else if (!address.setAddress(QString::fromStdString(arguments.bind))) {
        Complain("bad --bind '" + arguments.bind + "': an IP address");
        return 2;
    }

    std::uint64_t answered = 0;
    bool writeFailed = false;
    bool stopping = false;
    net::MllpListener listener([&](const std::string& message,
                                   const QString& peer) -> std::optional<std::string> {
        if (stopping) return std::nullopt;
        int writeError = 0;
        const core::FrameAnswer answer = core::AnswerFrame(
            message,
            [&](std::string_view bytes) {
                const bool written = appender.Append(bytes);
                if (!written) writeError = errno;
                return written;
            },
            core::NextAckStamp());
        const std::string line = std::to_string(++answered) + '\t' + peer.toStdString() + '\t' +
                                 answer.header.messageType + '\t' + answer.header.controlId + '\t' +
                                 std::string(core::AckCodeName(answer.code)) + '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
        if (answer.code == core::AckCode::Error) {
            writeFailed = true;
            Complain("cannot write the message: " + std::string(std::strerror(writeError)));
        }
        if (arguments.count && answered >= *arguments.count) {
            stopping = true;
            QMetaObject::invokeMethod(&listener, &net::MllpListener::stop, Qt::QueuedConnection);
        }
        return answer.ack;
    });
    listener.setMaxFrameBytes(arguments.maxBytes);
    if (tls) listener.setTls(*tls);
    ReportConnections(listener, arguments.maxBytes);
    const QString where = address.protocol() == QAbstractSocket::IPv6Protocol
                              ? QStringLiteral("[%1]").arg(address.toString())
                              : address.toString();
    if (!listener.listen(address, arguments.port)) {
        Complain("cannot listen on " + where.toStdString() + ":" + std::to_string(arguments.port) +
                 ": " + listener.errorString().toStdString());
        return 2;
    }
    Complain("listening on " + where.toStdString() + ":" + std::to_string(listener.port()));

    QObject::connect(&listener, &net::MllpListener::stopped,
                     [&] { QCoreApplication::exit(writeFailed ? 1 : 0); });
    TerminationSignals terminations;
    QObject::connect(&terminations, &TerminationSignals::received, [&] {
        if (stopping) QCoreApplication::exit(writeFailed ? 1 : 0);  // asked twice: at once
        stopping = true;
        listener.stop();
    });
    const int status = QCoreApplication::exec();
    if (out != stdout) std::fclose(out);
    return status;
}

}  // namespace segvane::cli
