/*
 * Runs the MLLP send command. Messages come lazily from OutgoingMessageStream through a
 * MessageSource that the sender pulls. The first message is read before connecting, so files with
 * no message, or one that cannot be read, fail without a connection. Each control id is recorded
 * as its message is pulled, and the answered and failed handlers look it up by the sender's index.
 * Exit status: 0 when every answer is AA or CA, 1 for any other answer, a failed message or a
 * signal, and 2 for TLS setup, connection or input errors.
 */
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <utility>

#include "mllp/mllp_ack.h"
#include "mllp/mllp_endpoint.h"
#include "mllp/outgoing_message_stream.h"
#include "mllp_commands.h"
#include "mllp_sender.h"
#include "termination_signals.h"

namespace segvane::cli {

namespace {

// Fills `tls` from --tls, --ca-file and --fingerprint; returns false after complaining about a
// file or fingerprint it cannot use.
bool MakeTls(const MllpArguments& arguments, net::ClientTls& tls) {
    tls.enabled = arguments.tls;
    if (!arguments.caFile.empty()) {
        QString error;
        const auto certificates =
            net::ReadCertificates(QString::fromStdString(arguments.caFile), &error);
        if (!certificates) {
            Complain(error.toStdString());
            return false;
        }
        tls.caCertificates = *certificates;
    }
    if (!arguments.fingerprint.empty()) {
        const auto digest =
            net::ParseSha256Fingerprint(QString::fromStdString(arguments.fingerprint));
        if (!digest) {
            Complain("bad --fingerprint '" + arguments.fingerprint + "': 64 hex digits");
            return false;
        }
        tls.pinnedSha256 = *digest;
    }
    return true;
}

}  // namespace

int RunSend(const MllpArguments& arguments) {
    net::ClientTls tls;
    if (!MakeTls(arguments, tls)) return 2;
    // The first message is read before connecting, each next one once it is to go out.
    core::OutgoingMessageStream stream(arguments.files, arguments.asIs);
    std::optional<std::string> first = stream.Next();
    // An empty error means the files were read but held no message, exit 1; a read error exits 2.
    if (!first) {
        Complain(stream.Error().empty() ? "no message in the files" : stream.Error());
        return stream.Error().empty() ? 1 : 2;
    }
    std::vector<std::string> controlIds;
    net::MllpSender::MessageSource messages = [&]() -> std::optional<std::string> {
        std::optional<std::string> message =
            first ? std::exchange(first, std::nullopt) : stream.Next();
        // controlIds grows in pull order, so controlIds[i] is the i-th message pulled, which the
        // handlers below index with the sender's index.
        if (message) controlIds.push_back(core::ReadControlId(*message));
        return message;
    };
    const std::string target = core::FormatEndpoint({arguments.host, arguments.port});
    bool allAccepted = true;
    // A terminal shows each answer as it comes; a file or pipe gets them in blocks, the rest at
    // the end, also when a signal ends the run.
    const bool lineByLine = ::isatty(STDOUT_FILENO) == 1;
    net::MllpSender sender;
    QObject::connect(&sender, &net::MllpSender::answered, [&](int index, const QByteArray& answer) {
        const core::AckFields ack =
            core::ReadAckFields(std::string_view(answer.constData(), answer.size()));
        const std::string line = std::to_string(index + 1) + '\t' + controlIds[index] + '\t' +
                                 ack.code + '\t' + ack.text + '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
        if (lineByLine) std::fflush(stdout);
        // Only AA and CA count as accepted; an AE or AR answer makes the exit status 1 while the
        // remaining answers are still printed.
        allAccepted = allAccepted && (ack.code == "AA" || ack.code == "CA");
    });
    QObject::connect(
        &sender, &net::MllpSender::strayAnswer, [](const QByteArray& answer, const QString& why) {
            const core::AckFields ack =
                core::ReadAckFields(std::string_view(answer.constData(), answer.size()));
            Complain("an answer " + ack.code + " does not count: " + why.toStdString());
        });
    QObject::connect(&sender, &net::MllpSender::finished, [&] {
        // A stream error after the first message ends the input early, so a run the sender counts
        // as finished still exits 2.
        if (!stream.Error().empty()) {
            Complain(stream.Error() + "; the messages before were sent, none after");
            QCoreApplication::exit(2);
            return;
        }
        QCoreApplication::exit(allAccepted ? 0 : 1);
    });
    QObject::connect(&sender, &net::MllpSender::failed, [&](int index, const QString& reason) {
        Complain("message " + std::to_string(index + 1) + " (" + controlIds[index] +
                 "): " + reason.toStdString());
        QCoreApplication::exit(1);
    });
    QObject::connect(&sender, &net::MllpSender::connectFailed, [&](const QString& reason) {
        Complain("cannot connect to " + target + ": " + reason.toStdString());
        QCoreApplication::exit(2);
    });
    TerminationSignals terminations;
    QObject::connect(&terminations, &TerminationSignals::received, [&] {
        // The connection is aborted before the loop ends; answers already written stay in stdout's
        // buffer and are flushed at exit.
        sender.abort();
        QCoreApplication::exit(1);
    });
    // Seconds to milliseconds, rounded to the nearest: 2.5 s gives 2500.5, which is truncated to
    // 2500 ms, and 0.0004 s gives 0 ms.
    const auto timeout =
        std::chrono::milliseconds(static_cast<std::int64_t>(arguments.timeoutSeconds * 1000 + 0.5));
    // Once the loop runs, so that an early failure can end it.
    QTimer::singleShot(0, &sender, [&] {
        sender.start(QString::fromStdString(arguments.host), arguments.port, std::move(messages),
                     tls, timeout);
    });
    return QCoreApplication::exec();
}

}  // namespace segvane::cli
