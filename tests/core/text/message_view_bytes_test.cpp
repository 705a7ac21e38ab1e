// The conversion between view offsets and the bytes of the file, checked against a map built by
// walking the lines offset by offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/message_view.h"
#include "view_lines.h"

namespace segvane::core {
namespace {

using Lines = std::vector<std::string>;

// Each offset of the view, in order, with the byte of the joined lines it stands before and
// whether it is the offset that byte converts back to (a byte's own offset, and the text's end;
// not a line's end before a break, nor the middle of the break).
struct Place {
    Offset byte = 0;
    bool ofByte = true;
};

std::vector<Place> WalkOffsets(const Lines& lines) {
    std::vector<Place> places;
    Offset byte = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::size_t column = 0; column < lines[i].size(); ++column) places.push_back({byte++});
        if (i + 1 == lines.size()) break;
        places.push_back({byte, false});  // the line's end
        places.push_back({byte, false});  // inside the break
    }
    places.push_back({byte});  // the end of the text (the end of the last line)
    return places;
}

std::string Joined(const Lines& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line;
    return bytes;
}

// Every way a segment ends, mixed in one file, and the edges: an empty view, a lone empty line,
// empty lines between terminated ones, a last line with and without a terminator.
const std::vector<Lines> kFiles = {
    {},
    {""},
    {"MSH|^~\\&|A\r", "PID|1\n", "PV1|\r\n", "OBX|2\n\r", "NTE"},
    {"\r", "\n", "\r\n", ""},
    {"A\r", "B\r"},
    {"MSH|x\rPID|y\nPV1|z\r\n", "OBX"},  // breaks inside a line take no offsets of their own
};

void ExpectConversionMatchesWalk(const MessageView& view, const Lines& lines) {
    const std::vector<Place> places = WalkOffsets(lines);
    const std::string bytes = Joined(lines);
    const auto size = static_cast<Offset>(bytes.size());
    ASSERT_EQ(view.TextEnd(), static_cast<Offset>(places.size()) - 1);
    ASSERT_EQ(view.LineByteStart(view.LineCount()), size);
    for (Offset x = -3; x < static_cast<Offset>(places.size()) + 3; ++x) {
        const Offset clamped = std::clamp<Offset>(x, 0, view.TextEnd());
        const Place& place = places[static_cast<std::size_t>(clamped)];
        ASSERT_EQ(view.ByteOfOffset(x), place.byte) << "offset " << x;
        if (place.ofByte && x == clamped) {
            EXPECT_EQ(view.OffsetOfByte(place.byte), x) << "offset " << x;
        }
    }
    for (Offset b = -2; b <= size + 2; ++b) {
        const Offset x = view.OffsetOfByte(b);
        const Offset clamped = std::clamp<Offset>(b, 0, size);
        EXPECT_EQ(view.ByteOfOffset(x), clamped) << "byte " << b;
        if (clamped == size) {
            EXPECT_EQ(x, view.TextEnd()) << "byte " << b;
            continue;
        }
        // The offset stands before that very byte of the file.
        const Offset line = view.LineOfOffset(x);
        ASSERT_LT(x - view.LineStart(line), view.LineLength(line)) << "byte " << b;
        EXPECT_EQ(view.Line(line)[static_cast<std::size_t>(x - view.LineStart(line))],
                  bytes[static_cast<std::size_t>(clamped)])
            << "byte " << b;
    }
    for (Offset i = 0; i < view.LineCount(); ++i) {
        EXPECT_EQ(view.LineByteStart(i), view.ByteOfOffset(view.LineStart(i))) << "line " << i;
        if (i + 1 < view.LineCount()) {
            EXPECT_EQ(MessageView::NextLineStart(view.LineStart(i), view.LineLength(i)),
                      view.LineStart(i + 1))
                << "line " << i;
        }
        EXPECT_EQ(view.LinesBytes(i, view.LineCount()),
                  std::string_view(bytes).substr(static_cast<std::size_t>(view.LineByteStart(i))));
    }
    EXPECT_EQ(view.LineByteStart(-1), 0);
    EXPECT_EQ(view.LineByteStart(view.LineCount() + 5), size);
}

TEST(MessageViewBytes, OffsetsAndBytesConvertBothWaysForEveryTerminator) {
    for (const Lines& lines : kFiles) {
        SCOPED_TRACE(testing::PrintToString(lines));
        ExpectConversionMatchesWalk(ViewOf(lines), lines);
    }
}

TEST(MessageViewBytes, ConversionFollowsEditsThatShiftLaterLines) {
    // An edit inside a line shifts the starts of the lines after it lazily; the conversion must
    // see the shift, also after an edit further up moves it again.
    MessageView view = ViewOf({"MSH|a\r", "PID|1\r\n", "PV1|\n", "OBX"});
    view.SetSelStart(13);  // in "PID|1", after the 1
    view.InsertText("234");
    ExpectConversionMatchesWalk(view, {"MSH|a\r", "PID|1234\r\n", "PV1|\n", "OBX"});
    view.SetSelStart(4);
    view.SetSelLength(1);
    view.DeleteForward();
    ExpectConversionMatchesWalk(view, {"MSH|\r", "PID|1234\r\n", "PV1|\n", "OBX"});
    view.SetSelStart(4);
    view.SplitLine();
    ExpectConversionMatchesWalk(view, {"MSH|\r", "\r", "PID|1234\r\n", "PV1|\n", "OBX"});
}

}  // namespace
}  // namespace segvane::core
