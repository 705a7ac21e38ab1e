/*
 * Tests ViewMessage located by view offset instead of by line. Around returns the message holding
 * an offset, from its MSH to the next MSH or batch segment, even when either boundary falls inside
 * a line. It returns nothing on batch segments, between a batch trailer and the next MSH, and past
 * the view's end. Start, End and Holds describe the message's half-open span of view offsets.
 * Bytes copies its text, and ByteOf and OffsetOf map between the span and those bytes.
 * NoHeaderBetween takes two offsets in either order and tells whether a message or batch header
 * lies between them.
 */
#include "views/view_message.h"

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
    EXPECT_FALSE(ViewMessage::Around(view, view.LineStart(0)));  // a batch segment
    const auto first = ViewMessage::Around(view, view.LineStart(2));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Start(), view.LineStart(1));
    // End is the start of the next message's line, so the span is half-open.
    EXPECT_EQ(first->End(), view.LineStart(3));
    EXPECT_EQ(first->Bytes(), "MSH|^~\\&|1\rPID|1\r");
    const auto second = ViewMessage::Around(view, view.LineStart(3));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Bytes(), "\x0BMSH|^~\\&|2\r\nOBX|1\r\n");
    EXPECT_FALSE(
        ViewMessage::Around(view, view.LineStart(6)));  // after the batch trailer, before any MSH
    // One past TextEnd lies outside the view, so no message is found.
    EXPECT_FALSE(ViewMessage::Around(view, view.TextEnd() + 1));  // no such offset
}

TEST(ViewMessage, TellsWhetherLinesShareTheirMessage) {
    MessageView view;
    Fill(view, {"X\r", "Y\r", "MSH|^~\\&\r", "PID|1\r", "OBX|1\r", "BHS|x\r", "Z"});
    EXPECT_TRUE(ViewMessage::NoHeaderBetween(view, view.LineStart(0), view.LineStart(1)));
    EXPECT_TRUE(ViewMessage::NoHeaderBetween(view, view.LineStart(4), view.LineStart(3)));
    EXPECT_FALSE(ViewMessage::NoHeaderBetween(view, view.LineStart(1),
                                              view.LineStart(3)));  // an MSH between
    EXPECT_FALSE(ViewMessage::NoHeaderBetween(view, view.LineStart(6),
                                              view.LineStart(4)));  // a batch header between
}

TEST(ViewMessage, MapsViewOffsetsToBytesAndBack) {
    MessageView view;
    Fill(view, {"X\r", "MSH|^~\\&\r", "PID|1\r\n", "OBX"});
    const auto message = ViewMessage::Around(view, view.LineStart(3));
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
    const auto message = ViewMessage::Around(view, view.LineStart(0));
    ASSERT_TRUE(message);
    // The unterminated PID line gets a CR in the bytes, so OBX still reads as a segment of its
    // own.
    EXPECT_EQ(message->Bytes(), "MSH|^~\\&\rPID|1\rOBX|1");
    EXPECT_EQ(message->OffsetOf(message->Bytes().find("OBX")), view.LineStart(2));
}

TEST(ViewMessage, CopiesAMessageThatStartsAndEndsInsideALine) {
    MessageView view;
    Fill(view, {"MSH|^~\\&|1\r\n", "PID|1\rMSH|^~\\&|2\rPID|2\r\n", "OBX|2\r\n",
                "NTE|2\rMSH|^~\\&|3\r\n"});
    // 6 is the length of PID|1 plus its CR, so this offset is message 2's MSH.
    const Offset start = view.LineStart(1) + 6;
    const auto message = ViewMessage::Around(view, view.LineStart(2));
    ASSERT_TRUE(message);
    // The copy starts at that mid-line MSH and stops after NTE's CR, keeping the CR LF terminators
    // of the whole lines in between.
    EXPECT_EQ(message->Bytes(), "MSH|^~\\&|2\rPID|2\r\nOBX|2\r\nNTE|2\r");
    EXPECT_EQ(message->Start(), start);
    EXPECT_EQ(message->End(), view.LineStart(3) + 6);
    EXPECT_FALSE(message->Holds(start - 1));
    // The CR after NTE|2, at +5, is the last offset held; End itself and the offset before Start
    // are not.
    EXPECT_TRUE(message->Holds(view.LineStart(3) + 5));
    EXPECT_FALSE(message->Holds(view.LineStart(3) + 6));
    // Each segment's byte maps to a view offset whose five characters are that segment's text, and
    // maps back to the same byte.
    for (const std::string_view text : {"PID|2", "OBX|2", "NTE|2"}) {
        const std::size_t byte = message->Bytes().find(text);
        const Offset offset = message->OffsetOf(byte);
        EXPECT_EQ(view.LinePart(view.LineOfOffset(offset),
                                offset - view.LineStart(view.LineOfOffset(offset)), 5),
                  text);
        EXPECT_EQ(message->ByteOf(offset), byte);
    }
    // The first message ends where the second starts, inside the line.
    const auto first = ViewMessage::Around(view, view.LineStart(1));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Bytes(), "MSH|^~\\&|1\r\nPID|1\r");
    // 11 is the length of the MSH text plus its CR, which leads to PID|2.
    const Offset pid = start + 11;  // its PID segment
    // From NTE back to just inside PID|2 the span stays within message 2.
    EXPECT_TRUE(ViewMessage::NoHeaderBetween(view, view.LineStart(3) + 2, pid + 1));
    // A header starting exactly at the later offset counts as lying between.
    EXPECT_FALSE(ViewMessage::NoHeaderBetween(view, pid, view.LineStart(3) + 6));
    // A span around message 2's start includes its MSH.
    EXPECT_FALSE(ViewMessage::NoHeaderBetween(view, start - 1, start + 1));
}

}  // namespace
}  // namespace segvane::core
