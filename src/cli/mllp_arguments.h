#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace segvane::cli {

// What segvane-mllp's command line asks for.
struct MllpArguments {
    enum class Command { Send, Listen };
    Command command = Command::Send;
    bool help = false;
    bool version = false;
    std::string error;  // a usage error, empty when the line was understood

    // Both commands.
    std::uint16_t port = 0;
    // send
    std::string host;
    std::vector<std::string> files;  // "-" is standard input
    bool asIs = false;
    double timeoutSeconds = 10;
    bool tls = false;
    std::string caFile;
    std::string fingerprint;
    // listen
    std::string bind = "127.0.0.1";
    std::string outFile;  // empty: standard output
    bool noSync = false;
    std::optional<std::uint64_t> count;
    std::uint64_t maxBytes = std::uint64_t{64} << 20;
    std::uint64_t maxTotal = std::uint64_t{256} << 20;
    std::string tlsCertificate;
    std::string tlsKey;
};

MllpArguments ParseMllpArguments(const std::vector<std::string>& arguments);

// The text --help prints.
extern const char* const kMllpHelp;

}  // namespace segvane::cli
