/*
 * Turns segvane-mllp's arguments into an MllpArguments and holds the text --help prints. The first
 * argument picks send or listen. An OptionReader then walks the rest, and each option is checked
 * against the command, with its value read through ParseNumber or strtod. The first usage error
 * ends the option loop, and operands are read only when there is none. For send, the operands are
 * a HOST:PORT, read by core::ParseEndpoint, followed by the files; for listen, they are a single
 * PORT.
 */
#include "mllp_arguments.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

#include "mllp/mllp_endpoint.h"
#include "option_reader.h"

namespace segvane::cli {

// The options and defaults described here must agree with ParseMllpArguments and with the defaults
// in MllpArguments; 64M and 256M are the maxBytes and maxTotal defaults.
const char* const kMllpHelp =
    R"(Usage: segvane-mllp send [OPTION]... HOST:PORT FILE...
       segvane-mllp listen [OPTION]... PORT
Sends HL7 v2 messages to an interface over MLLP (each framed as VT, the message,
FS, CR) and waits for each acknowledgement, or listens for messages and answers
each with one.

send: sends every message of the files in order on one connection, each after
the answer to the one before, and prints one line per message: its number, its
MSH-10, MSA-1 and MSA-3 of the answer, tab separated. An answer counts only when
its MSA-2 is the message's MSH-10; others are reported and count for none. Each
message is read when it is next to go out. A VT before MSH and FS bytes after
the last segment in a file are framing, not message; blank lines are left out
and every segment is sent ended by CR.
      --as-is           keep each segment's terminator as it is in the file
      --timeout SECONDS wait this long for the connection and for each answer
                        (default 10); on a timeout, stop
      --tls             connect with TLS; the listener's certificate must be
                        trusted by the system...
      --ca FILE         ...or by the PEM certificates in FILE (implies --tls)
      --fingerprint SHA256
                        ...or have this SHA-256 fingerprint, 64 hex digits,
                        colons allowed (implies --tls)
HOST may be a name or an address; an IPv6 address is written in brackets:
[::1]:2575. FILE - reads standard input.
Exit status: 0 when every message got a matching AA or CA, 1 when any did not
(another answer, none in time, or one over 64M), 2 for bad usage, a file that
cannot be read (a later one after the messages before it were sent) or a
connection that cannot be made.

listen: serves any number of clients at once. Every message is appended to the
output exactly as received, without its framing (a CR added when it does not end
in a segment terminator), and only then answered AA: with --out, once it is on
disk (messages that arrive together share one write and one sync); on standard
output, once written there. AE when it could not be written (the file is cut
back to whole messages), AR when the frame holds no MSH segment or is over
--max-bytes. FILE.acked records FILE's size after the last AA; bytes past it at
start are moved to FILE.partial (after the system started anew, only a message
cut short: the record may lag). A FILE replaced by another program is opened
anew. One line per message on standard error: its number, the client, MSH-9,
MSH-10 and the answer's code.
      --bind ADDRESS    listen on this address (default 127.0.0.1; 0.0.0.0 or
                        :: for every interface)
      --out FILE        append the messages to FILE (default: standard output)
      --count N         stop after N messages
      --no-sync         do not wait for the disk before answering (test benches)
      --max-bytes N     answer AR to a frame over N bytes and close its
                        connection (default 64M; K, M and G suffixes allowed)
      --max-total N     drop the client with the largest unfinished frame when
                        all of them together hold over N bytes (default 256M)
      --tls-cert FILE   serve TLS with the PEM certificate (and chain) in FILE
      --tls-key FILE    and the unencrypted PEM private key in FILE
PORT 0 picks a free port; the first line on standard error tells which. SIGINT
and SIGTERM stop it cleanly. Exit status: 0, 1 when a message could not be
written, 2 for bad usage or a port that cannot be listened on.

  -h, --help            show this help and exit
      --version         show the version and exit
)";

namespace {

// A whole number from min to max, with a K, M or G suffix (powers of 1024) when allowed.
std::optional<std::uint64_t> ParseNumber(const std::string& text, std::uint64_t min,
                                         std::uint64_t max, bool suffix = false) {
    // from_chars reads no sign and no leading space, and gives an error past the range of a 64-bit
    // value, so "-1", " 5" and an overlong number all return nothing.
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest == text.data()) return std::nullopt;
    // A suffix is taken only when exactly one character follows the digits: "64M" is a unit, while
    // "64MB" falls through to the check below and is refused.
    if (suffix && rest + 1 == end) {
        const std::string units = "KMG";
        // The unit is matched case-insensitively, and its place gives the power of 1024: K gives
        // shift 10, M gives 20 and G gives 30.
        const std::size_t unit = units.find(static_cast<char>(std::toupper(*rest)));
        if (unit == std::string::npos) return std::nullopt;
        const unsigned shift = 10 * static_cast<unsigned>(unit + 1);
        // The bound is checked before shifting, so no bits are lost: with max 2^40 and G, at most
        // 1024 is allowed; "64M" gives 64 << 20 = 67108864.
        if (value > (max >> shift)) return std::nullopt;
        value <<= shift;
    } else if (rest != end) {
        return std::nullopt;
    }
    // The range is checked after scaling, so "2K" against a maximum of 1000 is refused even though
    // 2 alone is within it.
    if (value < min || value > max) return std::nullopt;
    return value;
}

}  // namespace

MllpArguments ParseMllpArguments(const std::vector<std::string>& arguments) {
    MllpArguments parsed;
    // An empty line has no command to dispatch on.
    if (arguments.empty()) {
        parsed.error = "no command given (send or listen)";
        return parsed;
    }
    const std::string& command = arguments.front();
    // Help and version are accepted before the command, so "segvane-mllp --help" works without
    // send or listen.
    if (command == "-h" || command == "--help" || command == "--version") {
        (command == "--version" ? parsed.version : parsed.help) = true;
        return parsed;
    }
    if (command != "send" && command != "listen") {
        parsed.error = "unknown command '" + command + "' (send or listen)";
        return parsed;
    }
    const bool send = command == "send";
    parsed.command = send ? MllpArguments::Command::Send : MllpArguments::Command::Listen;

    // Reading starts at index 1, past the command word.
    OptionReader reader(arguments, 1);
    // The loop stops at the first error, so each message names one fault, and later options are
    // not looked at.
    while (parsed.error.empty() && reader.Next()) {
        const std::string& argument = reader.option();
        const std::string& value = reader.value();
        // Whether the option is `name`, which takes a value.
        const auto takes = [&](const char* name) {
            if (!reader.Takes(name)) return false;
            if (reader.missingValue()) parsed.error = std::string(name) + " needs a value";
            return true;
        };
        const auto wrongCommand = [&] {
            parsed.error = "'" + argument + "' does not go with " + command;
        };
        // Within a command, help and version return only if no earlier option failed, because an
        // error ends the loop first.
        if (reader.IsHelp() || argument == "--version") {
            (argument == "--version" ? parsed.version : parsed.help) = true;
            return parsed;
        } else if (argument == "--as-is" || argument == "--tls") {
            // The flag is still set after a wrong-command error, but the error makes the parse
            // return before the flag is used.
            if (!send) wrongCommand();
            (argument == "--tls" ? parsed.tls : parsed.asIs) = true;
        } else if (argument == "--no-sync") {
            if (send) wrongCommand();
            parsed.noSync = true;
        } else if (takes("--timeout")) {
            if (!send) wrongCommand();
            char* end = nullptr;
            const double seconds = std::strtod(value.c_str(), &end);
            // The test !(seconds > 0) refuses 0, negatives and NaN, and the upper bound refuses
            // infinity: "1.5" and "1e3" are accepted, "0" and "abc" are not.
            if (value.empty() || *end != '\0' || !(seconds > 0) || seconds > 86400) {
                parsed.error = "bad --timeout '" + value + "': seconds from 0 to 86400";
            }
            // The value is stored even when it is bad, but the error already set makes the parse
            // return.
            parsed.timeoutSeconds = seconds;
        } else if (takes("--ca") || takes("--fingerprint")) {
            if (!send) wrongCommand();
            (argument.starts_with("--ca") ? parsed.caFile : parsed.fingerprint) = value;
            parsed.tls = true;
        } else if (takes("--bind") || takes("--out") || takes("--tls-cert") || takes("--tls-key")) {
            if (send) wrongCommand();
            // The prefix picks which string field receives the value; each of the four names
            // differs from the others in its prefix.
            std::string& target = argument.starts_with("--bind")       ? parsed.bind
                                  : argument.starts_with("--out")      ? parsed.outFile
                                  : argument.starts_with("--tls-cert") ? parsed.tlsCertificate
                                                                       : parsed.tlsKey;
            target = value;
        } else if (takes("--count")) {
            if (send) wrongCommand();
            // The count has no suffix and starts at 1, so "0" is refused; leaving the count unset
            // means there is no limit.
            parsed.count = ParseNumber(value, 1, UINT64_MAX);
            if (!parsed.count) parsed.error = "bad --count '" + value + "': a number from 1";
        } else if (takes("--max-bytes") || takes("--max-total")) {
            if (send) wrongCommand();
            const std::optional<std::uint64_t> bytes =
                ParseNumber(value, 0, std::uint64_t{1} << 40, true);
            const bool frame = argument.starts_with("--max-bytes");
            if (!bytes) {
                parsed.error =
                    std::string(frame ? "bad --max-bytes '" : "bad --max-total '") + value + "'";
            }
            (frame ? parsed.maxBytes : parsed.maxTotal) = bytes.value_or(0);
        } else {
            parsed.error = "unknown option '" + argument + "'";
        }
    }
    if (!parsed.error.empty()) return parsed;
    // Operands are taken only after every option was understood.
    const std::vector<std::string> operands = reader.TakeOperands();

    if (send) {
        // The clash between --ca and --fingerprint is reported before any missing or bad operand.
        if (!parsed.caFile.empty() && !parsed.fingerprint.empty()) {
            parsed.error = "--ca and --fingerprint cannot be used together";
        } else if (operands.empty()) {
            parsed.error = "no HOST:PORT given";
        } else if (const auto endpoint = core::ParseEndpoint(operands.front())) {
            parsed.host = endpoint->host;
            parsed.port = endpoint->port;
            parsed.files.assign(operands.begin() + 1, operands.end());
            if (parsed.files.empty()) parsed.error = "no FILE given";
        } else {
            parsed.error = "bad HOST:PORT '" + operands.front() + "'";
        }
        return parsed;
    }
    // The certificate and key must be given both or neither; one alone is refused.
    if (parsed.tlsCertificate.empty() != parsed.tlsKey.empty()) {
        parsed.error = "--tls-cert and --tls-key go together";
    } else if (operands.size() != 1) {
        parsed.error = operands.empty() ? "no PORT given" : "listen takes one PORT";
    } else if (const auto port = ParseNumber(operands.front(), 0, 65535)) {
        parsed.port = static_cast<std::uint16_t>(*port);
    } else {
        parsed.error = "bad PORT '" + operands.front() + "'";
    }
    return parsed;
}

}  // namespace segvane::cli
