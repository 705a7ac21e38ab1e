#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace segvane::core {

// Where a sender connects: HOST:PORT, an IPv6 address written in brackets ([::1]:2575).
struct Endpoint {
    std::string host;
    std::uint16_t port = 0;
};

// Reads HOST:PORT with a port from 1 to 65535; nullopt when the text is no such thing.
std::optional<Endpoint> ParseEndpoint(std::string_view text);

// The same written back: host:port, or [host]:port for a host with colons.
std::string FormatEndpoint(const Endpoint& endpoint);

}  // namespace segvane::core
