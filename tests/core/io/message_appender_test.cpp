/*
 * Tests that JoinMessages ends each unterminated message with CR, keeps CR, CR LF and LF endings,
 * and drops empty messages.
 */
#include "io/message_appender.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace segvane::core {
namespace {

TEST(MessageAppenderTest, EachMessageStartsALineOfItsOwn) {
    EXPECT_EQ(JoinMessages({"MSH|1\r", "MSH|2", "MSH|3\r\n", "MSH|4\n", "", "MSH|5"}),
              "MSH|1\rMSH|2\rMSH|3\r\nMSH|4\nMSH|5\r");
}

}  // namespace
}  // namespace segvane::core
