#include "io/message_file.h"

#include <gtest/gtest.h>

#include <string>

#include "text/message_view.h"

namespace segvane::core {
namespace {

void Load(MessageView& view, std::string_view file) {
    view.Clear();
    for (std::string& line : SplitMessageFile(file)) view.AppendLine(std::move(line));
}

TEST(JoinForSave, LoadingThenSavingGivesTheFileBack) {
    const std::string files[] = {
        "",
        "MSH|^~\\&|A\r\nPID|1\r\n",
        "\x0BMSH|1\rPID|2\r\x1C\r\x0BMSH|3\rPID|4\r\x1C\r",
        "a\rb\r",
        std::string("A|\0x\r\nB|\f\n\rC", 12),
        std::string(20000, 'x') + "\r\n" + std::string(9000, 'y'),
        // One segment larger than the blocks Save writes, with control bytes at their edges.
        [] {
            std::string big(2'500'000, 'z');
            for (const std::size_t at : {1u << 20, (1u << 20) - 1, 2u << 20, (2u << 20) + 1}) {
                big[at] = '\f';
            }
            return "MSH|1\r" + big + "\r";
        }(),
    };
    MessageView view;
    for (const std::string& file : files) {
        Load(view, file);
        EXPECT_EQ(JoinForSave(view), file);
    }
}

TEST(JoinForSave, LinesGoBackToBackAsTheyStand) {
    MessageView view;
    view.AppendLine("MSH|1\r");
    view.AppendLine("");
    view.AppendLine("PID|\f\n\r\v\x1C");
    EXPECT_EQ(JoinForSave(view), "MSH|1\rPID|\f\n\r\v\x1C");
    // Bytes that look like markers are data and are written as they are.
    Load(view, "A|\xAB|\xB6\n");
    EXPECT_EQ(JoinForSave(view), "A|\xAB|\xB6\n");
    view.Clear();
    EXPECT_EQ(JoinForSave(view), "");
}

// A UTF-8 name whose bytes hold marker values: "Zoë" is 5A 6F C3 AB, "Schröder" holds C3 B6.
TEST(JoinForSave, UnicodeTextWithMarkerValuedBytesStaysOneLineAndComesBack) {
    const std::string file =
        "MSH|^~\\&|||||||ADT^A01|1|P|2.5|||||||UNICODE UTF-8\r"
        "PID|1||42||Zo\xC3\xAB^Schr\xC3\xB6"
        "der||19700101|F\r";
    MessageView view;
    Load(view, file);
    ASSERT_EQ(view.LineCount(), 2);
    EXPECT_EQ(view.Line(1),
              "PID|1||42||Zo\xC3\xAB^Schr\xC3\xB6"
              "der||19700101|F\r");
    EXPECT_EQ(JoinForSave(view), file);
}

}  // namespace
}  // namespace segvane::core
