/*
 * Tests ParseEndpoint and FormatEndpoint on host:port text. Every accepted entry must give the
 * listed host and port and format back to exactly its input.
 */
#include "mllp/mllp_endpoint.h"

#include <gtest/gtest.h>

namespace segvane::core {
namespace {

TEST(MllpEndpointTest, HostAndPortReadAndWrittenBack) {
    struct Case {
        const char* text;
        bool ok;
        std::string host;
        std::uint16_t port;
    };
    // An IPv6 host needs square brackets, which are kept out of host and restored on formatting. A
    // port of 0, above 65535 or with non-digits is rejected, and so is an empty host, an empty
    // port or a missing colon.
    for (const Case& c : {
             Case{"127.0.0.1:2575", true, "127.0.0.1", 2575},
             Case{"engine.example:1", true, "engine.example", 1},
             Case{"[::1]:65535", true, "::1", 65535},
             Case{"::1:2575", false, "", 0},
             Case{"host:0", false, "", 0},
             Case{"host:65536", false, "", 0},
             Case{"host:25x", false, "", 0},
             Case{"host:", false, "", 0},
             Case{":2575", false, "", 0},
             Case{"[]:2575", false, "", 0},
             Case{"host", false, "", 0},
         }) {
        const auto endpoint = ParseEndpoint(c.text);
        ASSERT_EQ(endpoint.has_value(), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(endpoint->host, c.host);
        EXPECT_EQ(endpoint->port, c.port);
        EXPECT_EQ(FormatEndpoint(*endpoint), c.text);
    }
}

}  // namespace
}  // namespace segvane::core
