/*
 * Tests the offset-based message helpers over MessageViews. Messages are located by their MSH
 * whether it stands at a line's start or inside a line after a CR, LF or CR LF, and batch segments
 * end a message. Segment positions are counted even inside a line. MessageIndex counts and numbers
 * messages in bounded runs and follows edits and their undo. After each edit its starts are
 * compared with those of an index rebuilt from scratch. The expected values in the line-based
 * fixture are written per line and turned into offsets by StartOf.
 */
#include "views/view_messages.h"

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

// The line starts of some lines, none for none.
std::optional<Offset> StartOf(const MessageView& view, std::optional<Offset> line) {
    return line ? std::optional<Offset>(view.LineStart(*line)) : std::nullopt;
}

TEST(ViewMessages, MessagesAroundALine) {
    const MessageView view = Batch();
    const std::optional<Offset> none;
    // The arrays give the same answers as for line starts, now asked of three offsets per line.
    const std::optional<Offset> starts[] = {none, none, 2, 2, 2, 2, 6, 6, none, none};
    const std::optional<Offset> next[] = {2, 2, 6, 6, 6, 6, none, none, none, none};
    const std::optional<SegmentPlace> places[] = {
        std::nullopt,       std::nullopt,       SegmentPlace{1, 4}, SegmentPlace{2, 4},
        SegmentPlace{3, 4}, SegmentPlace{4, 4}, SegmentPlace{1, 2}, SegmentPlace{2, 2},
        std::nullopt,       std::nullopt};
    for (Offset line = 0; line < view.LineCount(); ++line) {
        SCOPED_TRACE(line);
        // Anywhere in the line: its start, its end and its line break.
        for (const Offset x : {view.LineStart(line), view.LineStart(line) + view.LineLength(line),
                               view.LineStart(line) + view.LineLength(line) + 1}) {
            // The break offset of the last line lies past TextEnd, so it is skipped.
            if (x > view.TextEnd()) continue;
            EXPECT_EQ(MessageStart(view, x), StartOf(view, starts[line]));
            EXPECT_EQ(NextMessage(view, x), StartOf(view, next[line]));
            const auto place = SegmentPlaceOf(view, x);
            ASSERT_EQ(place.has_value(), places[line].has_value());
            if (place) {
                EXPECT_EQ(place->segment, places[line]->segment);
                EXPECT_EQ(place->segments, places[line]->segments);
            }
        }
    }
}

TEST(ViewMessages, PreviousMessageIsTheLastMshBeforeAnOffset) {
    const MessageView view = Batch();
    EXPECT_EQ(PreviousMessage(view, view.TextEnd()), view.LineStart(6));
    EXPECT_EQ(PreviousMessage(view, view.LineStart(6) + 1), view.LineStart(6));
    EXPECT_EQ(PreviousMessage(view, view.LineStart(6)), view.LineStart(2));
    EXPECT_EQ(PreviousMessage(view, view.LineStart(3)), view.LineStart(2));
    EXPECT_EQ(PreviousMessage(view, view.LineStart(2)), std::nullopt);
    EXPECT_EQ(PreviousMessage(view, 0), std::nullopt);
}

TEST(ViewMessages, IndexCountsMessagesInRuns) {
    const MessageView view = Batch();
    MessageIndex index;
    // A run bounded by 3 counts only the first message and does not complete the index.
    EXPECT_FALSE(index.Extend(view, 3));
    EXPECT_EQ(index.Count(), 1);
    EXPECT_FALSE(index.Extend(view, 3));
    EXPECT_TRUE(index.Extend(view, 100));
    EXPECT_EQ(index.Count(), 2);
    const Offset numbers[] = {0, 0, 1, 1, 1, 1, 2, 2, 2, 2};
    for (Offset line = 0; line < view.LineCount(); ++line) {
        EXPECT_EQ(index.NumberAt(view.LineStart(line)), numbers[line]) << line;
    }
    index.Reset();
    EXPECT_EQ(index.Count(), 0);
    EXPECT_FALSE(index.Complete(view));
}

// The starts a complete index holds.
std::vector<Offset> StartsOf(const MessageIndex& index) {
    std::vector<Offset> starts;
    for (Offset i = 0; i < index.Count(); ++i) starts.push_back(index.StartOf(i));
    return starts;
}

// Extend is repeated until it reports completion, which gives the reference starts for the view's
// current text.
std::vector<Offset> FreshStarts(const MessageView& view) {
    MessageIndex index;
    while (!index.Extend(view, 1000)) {
    }
    return StartsOf(index);
}

TEST(ViewMessages, IndexFollowsEditsAsACountFromScratchWould) {
    struct Case {
        const char* name;
        Offset from, to;  // the selection replaced, as view offsets of kBatch
        std::vector<std::string> lines;
    };
    // LineStart(6) + 1 skips the framing byte and lands on M, so msh2 + 1 to msh2 + 2 selects only
    // the S of message 2's header name.
    const Offset msh2 = Batch().LineStart(6) + 1;
    const Case cases[] = {
        {"a header's name broken", msh2 + 1, msh2 + 2, {"X"}},
        {"a message typed into a segment", msh2 + 10, msh2 + 10, {"", "MSH|^~\\&|NEW", ""}},
        {"two messages joined", Batch().LineStart(3), Batch().LineStart(7), {""}},
        {"the first message removed", Batch().LineStart(2), Batch().LineStart(6), {""}},
        {"everything replaced", 0, Batch().TextEnd(), {"MSH|^~\\&|1", "MSH|^~\\&|2"}},
        {"text after the messages", Batch().TextEnd(), Batch().TextEnd(), {"", "MSH|^~\\&|3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageView view = Batch();
        MessageIndex index;
        // The index is complete before the edit, so Changed starts from a full count.
        while (!index.Extend(view, 3)) {
        }
        const Offset before = index.Count();
        view.Select(c.from, c.to);
        // Each entry of the list is one line of the replacement; a list holding one empty line
        // deletes the selection and joins its ends.
        const std::optional<TextChange> change = view.ReplaceSelection(c.lines);
        ASSERT_TRUE(change);
        const MessageIndex::Update update = index.Changed(view, *change);
        EXPECT_EQ(StartsOf(index), FreshStarts(view));
        EXPECT_TRUE(index.Complete(view));
        // The net change in the count equals added minus removed; joining two messages, for
        // instance, removes one start.
        EXPECT_EQ(index.Count() - before, update.added - update.removed);
        // Undone, the index is as it was.
        index.Changed(view, *view.Undo());
        EXPECT_EQ(StartsOf(index), FreshStarts(view));
        EXPECT_EQ(index.Count(), before);
    }
}

// Where text first stands in the view: a view offset.
Offset OffsetOfText(const MessageView& view, std::string_view text) {
    for (Offset line = 0; line < view.LineCount(); ++line) {
        const std::size_t at = view.Line(line).find(text);
        if (at != std::string_view::npos) return view.LineStart(line) + static_cast<Offset>(at);
    }
    // The failure is recorded and -1 is returned, so the caller can continue.
    ADD_FAILURE() << "not in the view: " << text;
    return -1;
}

// Views as loading cuts them at one terminator per file, with messages that start at a line's
// start or after a CR, LF or CR LF inside a line.
struct MixedCase {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> messages;  // the bytes each message starts with, in order
};

// Each message is named by its first bytes and found at their first occurrence, so every prefix
// carries a number to keep it unique.
const MixedCase kMixedCases[] = {
    {"messages at line starts",
     {"MSH|^~\\&|1\r\n", "PID|1\r\n", "MSH|^~\\&|2\r\n", "PID|2"},
     {"MSH|^~\\&|1", "MSH|^~\\&|2"}},
    {"CR-only messages inside CR LF lines",
     {"MSH|^~\\&|1\r\n", "PID|1\r\n",
      "MSH|^~\\&|2\rPID|2\rMSH|^~\\&|3\rPID|3\r\x0bMSH|^~\\&|4\rPID|4\x1c\r\n", "MSH|^~\\&|5\r\n"},
     {"MSH|^~\\&|1", "MSH|^~\\&|2", "MSH|^~\\&|3", "\x0bMSH|^~\\&|4", "MSH|^~\\&|5"}},
    {"LF-only messages inside CR lines",
     {"MSH|^~\\&|1\r", "PID|1\nMSH|^~\\&|2\nPID|2\r", "OBX|1\r"},
     {"MSH|^~\\&|1", "MSH|^~\\&|2"}},
    {"a CR LF inside an LF line",
     {"MSH|^~\\&|1\n", "PID|1\r\nMSH|^~\\&|2\r\nPID|2\n", "MSH|^~\\&|3"},
     {"MSH|^~\\&|1", "MSH|^~\\&|2", "MSH|^~\\&|3"}},
    {"no segment starts inside a name or after the line's terminator",
     {"XMSH|^~\\&|0\r\n", "MSH|^~\\&|1\n\r", "PID|MSH|^~\\&|x\n\r"},
     {"MSH|^~\\&|1"}},
};

TEST(ViewMessages, FindsMessagesThatStartInsideLines) {
    for (const MixedCase& c : kMixedCases) {
        SCOPED_TRACE(c.what);
        MessageView view;
        for (const auto& line : c.lines) view.AppendLine(line);
        std::vector<Offset> expected;
        for (const auto& text : c.messages) expected.push_back(OffsetOfText(view, text));

        std::vector<Offset> forward, backward;
        // Starting from -1 lets a message at offset 0 be found; each step then asks for the next
        // one after the last found.
        for (auto at = NextMessage(view, -1); at; at = NextMessage(view, *at)) {
            forward.push_back(*at);
        }
        // Walking back from TextEnd and inserting at the front gives an ascending list to compare
        // with the forward walk.
        for (auto at = PreviousMessage(view, view.TextEnd()); at; at = PreviousMessage(view, *at)) {
            backward.insert(backward.begin(), *at);
        }
        EXPECT_EQ(forward, expected);
        EXPECT_EQ(backward, expected);

        MessageIndex index;
        // Runs of 1 force many calls, one small step at a time.
        while (!index.Extend(view, 1)) {
        }
        EXPECT_EQ(index.Count(), static_cast<Offset>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            // The number becomes i + 1 exactly at the message's start and is still i one offset
            // before it.
            EXPECT_EQ(index.NumberAt(expected[i]), static_cast<Offset>(i + 1));
            EXPECT_EQ(index.NumberAt(expected[i] - 1), static_cast<Offset>(i));
            // From inside the MSH and from the end of the message: its start.
            EXPECT_EQ(MessageStart(view, expected[i] + 4), expected[i]);
            // end is the next message's start, or one past TextEnd for the last message, so end -
            // 1 is the message's last offset.
            const Offset end = i + 1 < expected.size() ? expected[i + 1] : view.TextEnd() + 1;
            EXPECT_EQ(MessageStart(view, end - 1), expected[i]);
            // MessageEnd gives the next message's start, or TextEnd for the last message, hence
            // the min.
            EXPECT_EQ(MessageEnd(view, expected[i]), std::min(end, view.TextEnd()));
        }
    }
}

TEST(ViewMessages, SegmentsInsideALineHaveTheirPlaces) {
    MessageView view;
    view.AppendLine("MSH|^~\\&|1\r\n");
    view.AppendLine("MSH|^~\\&|2\rPID|2\rPV1|2\r\n");
    view.AppendLine("OBX|1\r\n");
    const Offset pid = OffsetOfText(view, "PID|2");
    EXPECT_EQ(SegmentStart(view, pid + 3), pid);
    // pid - 1 is the CR that ends the MSH, and it belongs to the segment starting at the line's
    // start.
    EXPECT_EQ(SegmentStart(view, pid - 1), view.LineStart(1));  // the CR ends the MSH
    const auto place = SegmentPlaceOf(view, pid + 1);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->segment, 2);
    EXPECT_EQ(place->segments, 4);  // MSH, PID, PV1 and the OBX line
    // TextEnd lies on the OBX line, the fourth segment.
    const auto last = SegmentPlaceOf(view, view.TextEnd());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->segment, 4);
    // ViewBytes copies between two view offsets, keeping the CR LF between lines.
    EXPECT_EQ(ViewBytes(view, pid, view.LineStart(2) + 3), "PID|2\rPV1|2\r\nOBX");
}

TEST(ViewMessages, ABatchSegmentInsideALineEndsTheMessage) {
    MessageView view;
    view.AppendLine("MSH|^~\\&|1\r\n");
    view.AppendLine("PID|1\rBTS|1\rBHS|^~\\&\rPID|x\r\n");
    view.AppendLine("MSH|^~\\&|2\r\n");
    const Offset bts = OffsetOfText(view, "BTS");
    // bts - 1 is the CR before BTS, which still belongs to message 1.
    EXPECT_EQ(MessageStart(view, bts - 1), 0);
    EXPECT_EQ(MessageEnd(view, 0), bts);
    EXPECT_EQ(MessageStart(view, bts), std::nullopt);
    // PID|x follows BHS with no MSH since then, so it lies in no message.
    EXPECT_EQ(MessageStart(view, OffsetOfText(view, "PID|x")), std::nullopt);
    EXPECT_FALSE(SegmentPlaceOf(view, OffsetOfText(view, "PID|x")));
    EXPECT_EQ(NextMessage(view, 0), view.LineStart(2));
}

}  // namespace
}  // namespace segvane::core
