/*
 * Runs the MLLP listen command. Each frame the listener hands over is staged into MessageOutput,
 * which is a durable file appender or a buffer for standard output. Its acknowledgement is built
 * later, when the listener calls the reply with whether the commit succeeded. The listener commits
 * through the function given to setCommit, then emits committed, and the answer lines gathered in
 * `log` go to standard error together. The counters, `log`, writeFailed and stopping live on
 * RunListen's stack and are shared by reference with every callback, which all run inside
 * QCoreApplication::exec in the same frame. The exit status is 2 for setup failures, 1 when any
 * answer carried the Error code, and 0 otherwise.
 */
#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "io/append_files.h"
#include "io/durable_appender.h"
#include "io/message_appender.h"
#include "mllp/mllp_ack.h"
#include "mllp_commands.h"
#include "mllp_listener.h"
#include "termination_signals.h"
#include "tls_settings.h"

namespace segvane::cli {

namespace {

// Complain adds the program name, so a line reads "segvane-mllp: PEER: what".
void Note(const QString& peer, const std::string& what) {
    Complain(peer.toStdString() + ": " + what);
}

// Reports what happens to connections on standard error.
void ReportConnections(net::MllpListener& listener, std::uint64_t maxBytes) {
    // maxBytes is captured by value because the connection outlives this call and its parameter.
    QObject::connect(&listener, &net::MllpListener::frameRefused, [maxBytes](const QString& peer) {
        Note(peer, "a frame over " + std::to_string(maxBytes) +
                       " bytes was refused with AR; the connection is closed");
    });
    QObject::connect(
        &listener, &net::MllpListener::memoryLimitReached, [](const QString& peer, quint64 bytes) {
            Note(peer,
                 "all unfinished frames together went over --max-total; this "
                 "client's, the largest (" +
                     std::to_string(bytes) + " bytes), was dropped and its connection closed");
        });
    QObject::connect(
        &listener, &net::MllpListener::connectionClosed,
        [](const QString& peer, quint64 skipped, quint64 dropped) {
            // Each count is reported only when nonzero, so a connection that closes between frames
            // prints nothing.
            if (dropped > 0) {
                Note(peer, "the connection ended inside a frame; its " + std::to_string(dropped) +
                               " bytes were dropped");
            }
            if (skipped > 0) {
                Note(peer, std::to_string(skipped) + " bytes outside complete frames were skipped");
            }
        });
    // This condition belongs to the whole listener, not to one peer, so it is reported without a
    // peer prefix.
    QObject::connect(&listener, &net::MllpListener::descriptorsExhausted, [] {
        Complain("the process may open no more files; new connections wait until others close");
    });
    QObject::connect(
        &listener, &net::MllpListener::connectionFailed,
        [](const QString& peer, const QString& reason) { Note(peer, reason.toStdString()); });
}

// Where the received messages go: a file through the durable appender, or standard output.
class MessageOutput {
public:
    // With no --out file the appender stays empty and messages go to standard output. The last
    // argument asks for syncing unless --no-sync was given.
    explicit MessageOutput(const MllpArguments& arguments) {
        if (!arguments.outFile.empty()) {
            appender_.emplace(core::SystemAppendFiles(), arguments.outFile, !arguments.noSync);
        }
    }

    // False when the file cannot be opened (said).
    bool Open() {
        // Standard output needs no opening, so it always succeeds.
        if (!appender_) return true;
        std::vector<std::string> notes;
        // The appender's notes are printed even when it opens, and a nonzero result is an errno
        // value passed to strerror.
        const int error = appender_->Open(notes);
        Say(notes);
        if (error != 0) Complain(appender_->path() + ": " + std::strerror(error));
        return error == 0;
    }
    void Stage(std::string_view message) {
        if (appender_) {
            appender_->Stage(message);
        } else {
            // Messages for standard output are collected in pending_ and written only at Commit,
            // one block per commit.
            core::AppendMessage(pending_, message);
        }
    }
    // The messages staged since the last commit are written, and on disk unless --no-sync; false
    // when they are not (said).
    bool Commit() {
        int error = 0;
        if (appender_) {
            std::vector<std::string> notes;
            error = appender_->Commit(notes);
            Say(notes);
        } else if (!pending_.empty()) {
            // A short fwrite or a failed fflush both count as failure. For example, a full pipe
            // makes errno the reported error.
            const bool written =
                std::fwrite(pending_.data(), 1, pending_.size(), stdout) == pending_.size() &&
                std::fflush(stdout) == 0;
            if (!written) error = errno;
            // The stream's error flag stays set after a failure, so it is cleared here; otherwise
            // it would still be set on the next commit.
            std::clearerr(stdout);
            // The pending block is dropped whether or not it was written, so a failed block is not
            // written again with the next commit.
            pending_.clear();
        }
        if (error != 0) Complain("cannot write the messages: " + std::string(std::strerror(error)));
        return error == 0;
    }

private:
    static void Say(const std::vector<std::string>& notes) {
        for (const std::string& note : notes) Complain(note);
    }

    // Engaged only when an output file was given; Stage and Commit branch on it.
    std::optional<core::DurableAppender> appender_;
    std::string pending_;  // for standard output
};

}  // namespace

// The output is opened before TLS, the address and listening are set up, so a file that cannot be
// opened stops the run before any client can connect.
int RunListen(const MllpArguments& arguments) {
    MessageOutput output(arguments);
    if (!output.Open()) return 2;

    std::optional<QSslConfiguration> tls;
    // TLS is used only when a certificate was given; the key is read along with it.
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
    // setAddress parses numeric addresses only, so the name "localhost" is mapped by hand; any
    // other host name is refused.
    if (arguments.bind == "localhost") {
        address = QHostAddress::LocalHost;
    } else if (!address.setAddress(QString::fromStdString(arguments.bind))) {
        Complain("bad --bind '" + arguments.bind + "': an IP address");
        return 2;
    }

    // Counts every frame accepted before stopping, whether or not its header was found; --count
    // compares against it.
    std::uint64_t received = 0;
    std::uint64_t answered = 0;
    // Filled by the reply functions during a commit and flushed when the committed signal arrives.
    std::string log;  // the lines of a commit's answers, written together
    bool writeFailed = false;
    bool stopping = false;
    net::MllpListener listener([&](const std::string& message,
                                   const QString& peer) -> std::optional<net::MllpReply> {
        // After stopping, frames get no reply at all.
        if (stopping) return std::nullopt;
        core::HeaderFields header = core::ReadHeaderFields(message);
        // Only a message whose header fields were found is staged for output, but every frame
        // still gets an answer built from its header.
        if (header.found) output.Stage(message);
        // With --count 3, the third frame sets stopping, and frames after it get no reply. The
        // stop is queued so that it runs after this callback returns, not inside the listener's
        // own call.
        if (arguments.count && ++received >= *arguments.count) {
            stopping = true;
            QMetaObject::invokeMethod(&listener, &net::MllpListener::stop, Qt::QueuedConnection);
        }
        return net::MllpReply(
            [&, header = std::move(header), peer = peer.toStdString()](bool committed) mutable {
                const core::FrameAnswer answer =
                    core::AnswerFrame(std::move(header), committed, core::NextAckStamp());
                // One tab-separated line per answer: running number, peer, message type, control
                // id and acknowledgement code name.
                log += std::to_string(++answered) + '\t' + peer + '\t' + answer.header.messageType +
                       '\t' + answer.header.controlId + '\t' +
                       std::string(core::AckCodeName(answer.code)) + '\n';
                // Sticky: one Error answer makes the final exit status 1.
                writeFailed = writeFailed || answer.code == core::AckCode::Error;
                return answer.ack;
            });
    });
    listener.setCommit([&] { return output.Commit(); });
    // The answer lines are written only after the commit, and in one write, so they never appear
    // before the messages they acknowledge are committed.
    QObject::connect(&listener, &net::MllpListener::committed, [&] {
        std::fwrite(log.data(), 1, log.size(), stderr);
        log.clear();
    });
    listener.setMaxFrameBytes(arguments.maxBytes);
    listener.setMaxTotalBytes(arguments.maxTotal);
    if (tls) listener.setTls(*tls);
    ReportConnections(listener, arguments.maxBytes);
    // An IPv6 address is put in brackets so the port's colon is not read as part of it, as in
    // [::1]:2575.
    const QString where = address.protocol() == QAbstractSocket::IPv6Protocol
                              ? QStringLiteral("[%1]").arg(address.toString())
                              : address.toString();
    if (!listener.listen(address, arguments.port)) {
        Complain("cannot listen on " + where.toStdString() + ":" + std::to_string(arguments.port) +
                 ": " + listener.errorString().toStdString());
        return 2;
    }
    // Reports the port the listener gives, not the one asked for.
    Complain("listening on " + where.toStdString() + ":" + std::to_string(listener.port()));

    // The normal end, after --count or a first signal has stopped the listener.
    QObject::connect(&listener, &net::MllpListener::stopped,
                     [&] { QCoreApplication::exit(writeFailed ? 1 : 0); });
    TerminationSignals terminations;
    QObject::connect(&terminations, &TerminationSignals::received, [&] {
        // A first signal starts a graceful stop; a second one exits without waiting for the
        // stopped signal.
        if (stopping) QCoreApplication::exit(writeFailed ? 1 : 0);  // asked twice: at once
        stopping = true;
        listener.stop();
    });
    return QCoreApplication::exec();
}

}  // namespace segvane::cli
