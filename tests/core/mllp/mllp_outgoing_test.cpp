/*
 * Tests how files become outgoing MLLP messages. MessageForSending drops a byte-order mark,
 * framing bytes and blank lines. Unless asked to keep the text as is, it also ends every segment
 * in a lone CR. OutgoingMessageStream reads a list of files in order and yields one message per
 * Next call.
 */
#include "mllp/mllp_outgoing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "mllp/outgoing_message_stream.h"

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
        // Converting turns LF, CRLF or a missing final break into CR. Keeping as is leaves each
        // line's own ending, but framing and empty lines still go.
        EXPECT_EQ(MessageForSending(c.bytes, false), c.sent);
        EXPECT_EQ(MessageForSending(c.bytes, true), c.asIs);
    }
}

// The files' messages in order as they are asked for; a file that cannot be opened ends the
// stream after the messages before it, and says which.
TEST(MllpOutgoingTest, StreamGivesEachMessageOfTheFilesThenStopsAtAnUnreadableOne) {
    const std::string dir = ::testing::TempDir();
    const std::string batch = dir + "/outgoing_batch.hl7";
    const std::string single = dir + "/outgoing_single.hl7";
    // File and batch headers and trailers are dropped, and both the framed and the unframed
    // message inside come out.
    std::ofstream(batch, std::ios::binary)
        << "FHS|^~\\&\r\nBHS|^~\\&\r\n\vMSH|1\r\nPID|1\r\n\x1c\r\nMSH|2\r\nBTS|2\r\nFTS|1\r\n";
    std::ofstream(single, std::ios::binary) << "MSH|3\nPID|3";
    // The stream stops at the missing third file, so the readable fourth entry is never reached.
    // Error names the file with the system's message.
    OutgoingMessageStream stream({batch, single, dir + "/outgoing_missing.hl7", single}, false);
    std::vector<std::string> messages;
    while (std::optional<std::string> message = stream.Next()) messages.push_back(*message);
    EXPECT_EQ(messages, (std::vector<std::string>{"MSH|1\rPID|1\r", "MSH|2\r", "MSH|3\rPID|3\r"}));
    EXPECT_EQ(stream.Error(), dir + "/outgoing_missing.hl7: No such file or directory");
    // Once stopped, the stream keeps returning nothing.
    EXPECT_FALSE(stream.Next());
    std::remove(batch.c_str());
    std::remove(single.c_str());
}

}  // namespace
}  // namespace segvane::core
