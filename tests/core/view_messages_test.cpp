/*
 * Tests the line-based message helpers on Batch, a framed batch fixture with two messages between
 * batch headers and trailers. For each line, the expected message start, next message and segment
 * place come from parallel arrays indexed by line. PreviousMessageLine is checked by view offset.
 * MessageIndex is grown in bounded runs until it reports completion, and is then read back line by
 * line.
 */
#include "core/view_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace segvane::core {
namespace {

// A framed batch: lines 0-1 batch headers, message 1 at lines 2-5 (its frame's end on a line of
// its own), message 2 at lines 6-7, then the batch trailers.
const std::vector<std::string> kBatch = {
    "FHS|^~\\&|LAB\r\n",
    "BHS|^~\\&|LAB\r\n",
    "\x0bMSH|^~\\&|A|B|||20240101||ADT^A01|1|P|2.5\r\n",
    "PID|1\r\n",
    "PV1|1\r\n",
    "\x1c\r\n",
    "\x0bMSH#^~\\&#A\r\n",
    "OBX#1\r\n",
    "BTS|2\r\n",
    "FTS|1",
};

MessageView Batch() {
    MessageView view;
    for (const auto& line : kBatch) view.AppendLine(line);
    return view;
}

TEST(ViewMessages, MessagesAroundALine) {
    const MessageView view = Batch();
    const std::optional<Offset> none;
    const std::optional<Offset> starts[] = {none, none, 2, 2, 2, 2, 6, 6, none, none};
    const std::optional<Offset> next[] = {2, 2, 6, 6, 6, 6, none, none, none, none};
    const std::optional<SegmentPlace> places[] = {
        std::nullopt,       std::nullopt,       SegmentPlace{1, 4}, SegmentPlace{2, 4},
        SegmentPlace{3, 4}, SegmentPlace{4, 4}, SegmentPlace{1, 2}, SegmentPlace{2, 2},
        std::nullopt,       std::nullopt};
    for (Offset line = 0; line < view.LineCount(); ++line) {
        SCOPED_TRACE(line);
        EXPECT_EQ(MessageStartLine(view, line), starts[line]);
        EXPECT_EQ(NextMessageLine(view, line), next[line]);
        const auto place = SegmentPlaceOf(view, line);
        ASSERT_EQ(place.has_value(), places[line].has_value());
        if (place) {
            EXPECT_EQ(place->segment, places[line]->segment);
            EXPECT_EQ(place->segments, places[line]->segments);
        }
    }
}

TEST(ViewMessages, PreviousMessageIsTheLastMshBeforeAnOffset) {
    const MessageView view = Batch();
    EXPECT_EQ(PreviousMessageLine(view, view.TextEnd()), 6);
    EXPECT_EQ(PreviousMessageLine(view, view.LineStart(6) + 1), 6);
    // An offset exactly at an MSH line's start does not count that MSH; only headers before the
    // offset do.
    EXPECT_EQ(PreviousMessageLine(view, view.LineStart(6)), 2);
    EXPECT_EQ(PreviousMessageLine(view, view.LineStart(3)), 2);
    EXPECT_EQ(PreviousMessageLine(view, view.LineStart(2)), std::nullopt);
    EXPECT_EQ(PreviousMessageLine(view, 0), std::nullopt);
}

TEST(ViewMessages, IndexCountsMessagesInRuns) {
    const MessageView view = Batch();
    MessageIndex index;
    // Extend returns whether the index is complete; a run bounded by 3 counts only the first
    // message.
    EXPECT_FALSE(index.Extend(view, 3));
    EXPECT_EQ(index.Count(), 1);
    EXPECT_FALSE(index.Extend(view, 3));
    EXPECT_TRUE(index.Extend(view, 100));
    EXPECT_EQ(index.Count(), 2);
    // NumberAt counts the messages started at or before a line, so the batch headers get 0 and the
    // trailers after message 2 stay at 2.
    const Offset numbers[] = {0, 0, 1, 1, 1, 1, 2, 2, 2, 2};
    for (Offset line = 0; line < view.LineCount(); ++line) {
        EXPECT_EQ(index.NumberAt(line), numbers[line]) << line;
    }
    index.Reset();
    EXPECT_EQ(index.Count(), 0);
    // After Reset nothing is counted, so the index is not complete even for a view it had
    // finished.
    EXPECT_FALSE(index.Complete(view));
}

}  // namespace
}  // namespace segvane::core
