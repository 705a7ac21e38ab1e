#include "mllp/mllp_outgoing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace segvane::core {
namespace {

TEST(MllpOutgoingTest, FramingAndBlankLinesGoSegmentsEndInCrOrAsInTheFile) {
    struct Case {
        std::string bytes;
        std::string sent;
        std::string asIs;
    };
    for (const Case& c : {
             Case{"\vMSH|a\r\nPID|b\r\n\x1c\r\n", "MSH|a\rPID|b\r", "MSH|a\r\nPID|b\r\n"},
             Case{"MSH|a\nPID|b", "MSH|a\rPID|b\r", "MSH|a\nPID|b"},
             Case{"\xEF\xBB\xBFMSH|a\r\r\nPID|b\x1c\r", "MSH|a\rPID|b\r", "MSH|a\rPID|b\r"},
             Case{"MSH|a\rOBX|1\nOBX|2\r\n\n", "MSH|a\rOBX|1\rOBX|2\r", "MSH|a\rOBX|1\nOBX|2\r\n"},
         }) {
        EXPECT_EQ(MessageForSending(c.bytes, false), c.sent);
        EXPECT_EQ(MessageForSending(c.bytes, true), c.asIs);
    }
}

TEST(MllpOutgoingTest, StreamGivesEachMessageOfABatchFile) {
    const std::string file =
        "FHS|^~\\&\r\nBHS|^~\\&\r\n\vMSH|1\r\nPID|1\r\n\x1c\r\nMSH|2\r\nBTS|2\r\nFTS|1\r\n";
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    std::fwrite(file.data(), 1, file.size(), stream);
    std::rewind(stream);
    std::vector<std::string> messages;
    EXPECT_EQ(ReadMessagesForSending(stream, false, messages), "");
    std::fclose(stream);
    EXPECT_EQ(messages, (std::vector<std::string>{"MSH|1\rPID|1\r", "MSH|2\r"}));
}

}  // namespace
}  // namespace segvane::core
