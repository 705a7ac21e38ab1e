/*
 * Tests ViewMessage over a MessageView that Fill builds line by line. Around takes a line index
 * and returns the message holding that line, from its MSH line up to the next MSH or batch
 * segment. It returns nothing for batch lines, for lines after a batch trailer and before any MSH,
 * and for lines past the end. The message's Bytes join its lines with their own terminators.
 * ByteOf and OffsetOf translate between view offsets and positions in those bytes. NoHeaderBetween
 * tells whether two lines lie in one message.
 */
#include "core/view_message.h"

#include <gtest/gtest.h>

#include <string>

namespace segvane::core {
namespace {

void Fill(MessageView& view, std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) view.AppendLine(line);
}

TEST(ViewMessage, TakesTheLinesFromItsHeaderToTheNextMessageOrBatchSegment) {
    MessageView view;
    Fill(view, {"FHS|^~\\&\r", "MSH|^~\\&|1\r", "PID|1\r", "\x0BMSH|^~\\&|2\r\n", "OBX|1\r\n",
                "BTS|2\r", "PID|x"});
    EXPECT_FALSE(ViewMessage::Around(view, 0));  // a batch segment
    const auto first = ViewMessage::Around(view, 2);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->FirstLine(), 1);
    EXPECT_EQ(first->EndLine(), 3);
    EXPECT_EQ(first->Bytes(), "MSH|^~\\&|1\rPID|1\r");
    const auto second = ViewMessage::Around(view, 3);
    ASSERT_TRUE(second);
    // The framing byte before MSH and the CR LF terminators stay in the copied bytes.
    EXPECT_EQ(second->Bytes(), "\x0BMSH|^~\\&|2\r\nOBX|1\r\n");
    EXPECT_FALSE(ViewMessage::Around(view, 6));  // after the batch trailer, before any MSH
    EXPECT_FALSE(ViewMessage::Around(view, 7));  // no such line
}

TEST(ViewMessage, TellsWhetherLinesShareTheirMessage) {
    MessageView view;
    Fill(view, {"X\r", "Y\r", "MSH|^~\\&\r", "PID|1\r", "OBX|1\r", "BHS|x\r", "Z"});
    EXPECT_TRUE(ViewMessage::NoHeaderBetween(view, 0, 1));
    // The two lines may be given in either order.
    EXPECT_TRUE(ViewMessage::NoHeaderBetween(view, 4, 3));
    EXPECT_FALSE(ViewMessage::NoHeaderBetween(view, 1, 3));  // an MSH between
    EXPECT_FALSE(ViewMessage::NoHeaderBetween(view, 6, 4));  // a batch header between
}

TEST(ViewMessage, MapsViewOffsetsToBytesAndBack) {
    MessageView view;
    Fill(view, {"X\r", "MSH|^~\\&\r", "PID|1\r\n", "OBX"});
    const auto message = ViewMessage::Around(view, 3);
    ASSERT_TRUE(message);
    const std::string_view bytes = message->Bytes();
    for (Offset line = 1; line < 4; ++line) {
        for (Offset column = 0; column < view.LineLength(line); ++column) {
            const Offset offset = view.LineStart(line) + column;
            const std::size_t byte = message->ByteOf(offset);
            EXPECT_EQ(bytes[byte], view.Line(line)[column]) << offset;
            EXPECT_EQ(message->OffsetOf(byte), offset);
        }
    }
    // The end of a line and its break stand on the line's last byte, not on the next line.
    const std::size_t terminator = bytes.find("PID") - 1;
    for (Offset offset = view.LineStart(2) - 2; offset <= view.LineStart(2) - 1; ++offset) {
        EXPECT_EQ(message->ByteOf(offset), terminator) << offset;
    }
    EXPECT_EQ(message->ByteOf(view.LineStart(2)), bytes.find("PID"));
    // One past the last byte maps to TextEnd, the end of the unterminated OBX line.
    EXPECT_EQ(message->OffsetOf(bytes.size()), view.TextEnd());
}

TEST(ViewMessage, ALineWithoutTerminatorStillEndsItsSegment) {
    MessageView view;
    Fill(view, {"MSH|^~\\&\r", "PID|1", "OBX|1"});
    const auto message = ViewMessage::Around(view, 0);
    ASSERT_TRUE(message);
    // The unterminated PID line gets a CR in the bytes, so OBX still reads as a segment of its
    // own.
    EXPECT_EQ(message->Bytes(), "MSH|^~\\&\rPID|1\rOBX|1");
    EXPECT_EQ(message->OffsetOf(message->Bytes().find("OBX")), view.LineStart(2));
}

}  // namespace
}  // namespace segvane::core
