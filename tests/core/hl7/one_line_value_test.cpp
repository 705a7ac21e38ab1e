/*
 * Checks that OneLineValue writes control bytes such as CR, LF, tab, 0x00 and 0x7F as hex escapes
 * like \X0A\, so the value stays on one line, and leaves bytes from 0x80 up as they are.
 */
#include "hl7/one_line_value.h"

#include <gtest/gtest.h>

namespace segvane::core {
namespace {

TEST(OneLineValue, WritesControlBytesAsHexEscapesAndKeepsTheRest) {
    struct Case {
        std::string decoded;
        std::string expected;
    };
    const Case cases[] = {
        {"SMITH", "SMITH"},
        {"", ""},
        {"SMITH\n1:2:FORGED", "SMITH\\X0A\\1:2:FORGED"},
        {"a\rb\r\n", "a\\X0D\\b\\X0D\\\\X0A\\"},
        {std::string("\0\x1F\x7F", 3), "\\X00\\\\X1F\\\\X7F\\"},
        {"tab\there", "tab\\X09\\here"},
        {"caf\xC3\xA9 \x80\xFF", "caf\xC3\xA9 \x80\xFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OneLineValue(c.decoded), c.expected) << c.decoded;
        // HasControlByte must be true exactly when escaping changed the value.
        EXPECT_EQ(HasControlByte(c.decoded), c.decoded != c.expected) << c.decoded;
    }
}

}  // namespace
}  // namespace segvane::core
