#include "views/messages_to_send.h"

#include <gtest/gtest.h>

#include "io/message_file.h"
#include "text/message_view.h"

namespace segvane::core {
namespace {

TEST(MessagesToSendTest, CaretSelectionAndAll) {
    // Lines 0-1 batch headers, 2-3 message A, 4 message B, 5-6 message C, 7 batch trailer.
    const std::string file =
        "FHS|^~\\&\r\nBHS|^~\\&\r\nMSH|A\r\nPID|a\r\nMSH|B\r\nMSH|C\r\nPID|c\r\nBTS|3\r\n";
    MessageView view;
    for (const std::string& line : SplitMessageFile(file)) view.AppendLine(line);
    const auto at = [&](Offset line, Offset column) { return view.LineStart(line) + column; };
    const std::string a = "MSH|A\rPID|a\r", b = "MSH|B\r", c = "MSH|C\rPID|c\r";
    struct Case {
        Offset anchor;
        Offset caret;
        SendScope scope;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {at(3, 2), at(3, 2), SendScope::Caret, {a}},
        {at(3, 7), at(3, 7), SendScope::Caret, {a}},  // after the terminator: still line 3
        {at(3, 8), at(3, 8), SendScope::Caret, {a}},  // in the line break
        {at(4, 0), at(4, 0), SendScope::Caret, {b}},
        {at(0, 3), at(0, 3), SendScope::Caret, {}},  // a batch header
        {at(4, 1), at(4, 1), SendScope::Selection, {b}},
        {at(3, 1), at(5, 2), SendScope::Selection, {a, b, c}},
        {at(5, 2), at(3, 1), SendScope::Selection, {a, b, c}},  // selected backwards
        {at(2, 0), at(4, 0), SendScope::Selection, {a}},        // up to the start of B's line
        {at(3, 1), at(3, 1), SendScope::All, {a, b, c}},
    };
    for (const Case& c : cases) {
        view.Select(c.anchor, c.caret);
        EXPECT_EQ(MessagesToSend(view, c.scope), c.want)
            << "anchor " << c.anchor << " caret " << c.caret << " scope " << int(c.scope);
    }
}

}  // namespace
}  // namespace segvane::core
