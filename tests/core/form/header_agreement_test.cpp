// The core's readers of the header rule agree on the same files: the message structure, the
// encoding detector and the caret report.

#include <gtest/gtest.h>

#include "form/caret.h"
#include "header_cases.h"
#include "hl7/hl7_message.h"
#include "hl7/hl7_path.h"
#include "io/encoding_detector.h"
#include "io/message_file.h"
#include "text/message_view.h"

namespace segvane::core {
namespace {

TEST(HeaderAgreement, MessagesTheDetectorAndTheCaretReportReadTheSameHeaders) {
    for (const test::HeaderCase& c : test::HeaderCases()) {
        SCOPED_TRACE(c.name);
        const std::size_t byte = c.bytes.find(c.target);
        ASSERT_NE(byte, std::string::npos);

        // The message structure: the path of the element holding the target.
        const std::optional<ByteRange> message = MessageAround(c.bytes, byte);
        if (c.path.empty()) {
            EXPECT_FALSE(message);
        } else {
            ASSERT_TRUE(message);
            const Location location =
                Message(std::string_view(c.bytes).substr(message->begin, message->size()))
                    .At(byte - message->begin);
            EXPECT_EQ(FormatPath(location.PathTo(location.level)), c.path);
        }

        EXPECT_EQ(DetectEncoding(c.bytes),
                  c.utf8ByHeader ? TextEncoding::Utf8 : TextEncoding::Windows1252);

        // The caret report over the lines a load makes of the file.
        MessageView view;
        std::size_t lineStart = 0;
        Offset caretLine = 0;
        Offset caretColumn = 0;
        for (const std::string& line : SplitMessageFile(c.bytes)) {
            if (byte >= lineStart && byte < lineStart + line.size()) {
                caretLine = view.LineCount();
                caretColumn = static_cast<Offset>(byte - lineStart);
            }
            view.AppendLine(line);
            lineStart += line.size();
        }
        view.SetSelStart(view.LineStart(caretLine) + caretColumn);
        EXPECT_EQ(MakeCaretReport(view, "2.5").field, c.segment + " . " + std::to_string(c.field));
    }
}

}  // namespace
}  // namespace segvane::core
