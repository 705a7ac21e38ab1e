#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "core/message_reader.h"
#include "core/mllp_ack.h"
#include "core/mllp_endpoint.h"
#include "core/mllp_outgoing.h"
#include "mllp_commands.h"
#include "mllp_sender.h"

namespace segvane::cli {

namespace {

// The messages of all files in order; false when a file could not be read (each one said).
bool ReadMessages(const std::vector<std::string>& files, bool asIs,
                  std::vector<std::string>& messages) {
    bool allRead = true;
    for (const std::string& file : files) {
        const bool standardInput = file == "-";
        std::string error;
        std::FILE* stream = standardInput ? stdin : core::OpenForReading(file, error);
        if (stream != nullptr) {
            error = core::ReadMessagesForSending(stream, asIs, messages);
            if (!standardInput) std::fclose(stream);
        }
        if (!error.empty()) {
            Complain((standardInput ? std::string("(standard input)") : file) + ": " + error);
            allRead = false;
        }
    }
    return allRead;
}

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
    std::vector<std::string> messages;
    net::ClientTls tls;
    if (!ReadMessages(arguments.files, arguments.asIs, messages) || !MakeTls(arguments, tls)) {
        return 2;
    }
    if (messages.empty()) {
        Complain("no message in the files");
        return 1;
    }
    std::vector<std::string> controlIds;
    for (const std::string& message : messages) controlIds.push_back(core::ReadControlId(message));
    const std::string target = core::FormatEndpoint({arguments.host, arguments.port});
    bool allAccepted = true;
    net::MllpSender sender;
    QObject::connect(&sender, &net::MllpSender::answered, [&](int index, const QByteArray& answer) {
        const core::AckFields ack =
            core::ReadAckFields(std::string_view(answer.constData(), answer.size()));
        const std::string line = std::to_string(index + 1) + '\t' + controlIds[index] + '\t' +
                                 ack.code + '\t' + ack.text + '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
        allAccepted = allAccepted && (ack.code == "AA" || ack.code == "CA");
    });
    QObject::connect(
        &sender, &net::MllpSender::strayAnswer, [](const QByteArray& answer, const QString& why) {
            const core::AckFields ack =
                core::ReadAckFields(std::string_view(answer.constData(), answer.size()));
            Complain("an answer " + ack.code + " does not count: " + why.toStdString());
        });
    QObject::connect(&sender, &net::MllpSender::finished,
                     [&] { QCoreApplication::exit(allAccepted ? 0 : 1); });
    QObject::connect(&sender, &net::MllpSender::failed, [&](int index, const QString& reason) {
        Complain("message " + std::to_string(index + 1) + " (" + controlIds[index] +
                 "): " + reason.toStdString());
        QCoreApplication::exit(1);
    });
    QObject::connect(&sender, &net::MllpSender::connectFailed, [&](const QString& reason) {
        Complain("cannot connect to " + target + ": " + reason.toStdString());
        QCoreApplication::exit(2);
    });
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
