/*
 * Parses and formats "host:port" endpoints. The last colon splits host from port, and a host that
 * holds colons must stand in square brackets.
 */
#include "mllp/mllp_endpoint.h"

#include <charconv>

namespace segvane::core {

std::optional<Endpoint> ParseEndpoint(std::string_view text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string_view host = text.substr(0, colon);
    // "[::1]:2575" gives host "::1". "[]:2575" is too short and is rejected, and so is an
    // unbracketed "::1:2575", because its host still holds a colon.
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return std::nullopt;
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view digits = text.substr(colon + 1);
    unsigned port = 0;
    const auto [rest, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // The whole text after the colon must be digits in the range 1 to 65535, so "host:" (empty),
    // "host:80x" and "host:0" are all rejected.
    if (error != std::errc() || rest != digits.data() + digits.size() || port < 1 || port > 65535) {
        return std::nullopt;
    }
    return Endpoint{std::string(host), static_cast<std::uint16_t>(port)};
}

std::string FormatEndpoint(const Endpoint& endpoint) {
    // Brackets are put back around any host with a colon, so ParseEndpoint reads the output back
    // as the same endpoint.
    const bool brackets = endpoint.host.find(':') != std::string::npos;
    return (brackets ? "[" + endpoint.host + "]" : endpoint.host) + ":" +
           std::to_string(endpoint.port);
}

}  // namespace segvane::core
