// Random edits applied both to MessageView and to a plain list of strings that does everything the
// slow, obvious way; after every step the two must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/message_view.h"
#include "lines_model.h"

namespace segvane::core {
namespace {

using Model = LinesModel;

std::string RandomBytes(std::mt19937& rng, int maxLength) {
    std::string s(std::uniform_int_distribution<int>(0, maxLength)(rng), 'a');
    for (char& c : s) {
        const int pick = std::uniform_int_distribution<int>(0, 9)(rng);
        c = pick == 0   ? '\r'
            : pick == 1 ? '\n'
            : pick == 2 ? '\xAB'
                        : static_cast<char>('a' + pick);
    }
    return s;
}

void ExpectSame(const MessageView& view, const Model& model, std::mt19937& rng, int step) {
    view.Check();
    ASSERT_EQ(view.LineCount(), model.Count()) << "step " << step;
    Offset longest = 0;
    for (Offset i = 0; i < model.Count(); ++i) {
        ASSERT_EQ(view.Line(i), model.now.lines[i]) << "step " << step << " line " << i;
        ASSERT_EQ(view.LineStart(i), model.Start(i)) << "step " << step;
        longest = std::max(longest, model.Size(i));
    }
    ASSERT_EQ(view.TextEnd(), model.End());
    ASSERT_EQ(view.LongestLineLength(), longest);
    ASSERT_EQ(view.Anchor(), model.now.anchor) << "step " << step;
    ASSERT_EQ(view.Caret(), model.now.caret) << "step " << step;
    const Offset x = std::uniform_int_distribution<Offset>(-2, model.End() + 2)(rng);
    ASSERT_EQ(view.LineOfOffset(x), model.LineOf(model.Clamp(x))) << "step " << step;
    ASSERT_EQ(view.CanUndo(), !model.undo.empty());
    ASSERT_EQ(view.CanRedo(), !model.redo.empty());
}

class MessageViewModel : public testing::TestWithParam<unsigned> {};

TEST_P(MessageViewModel, RandomEditsMatchAPlainListOfLines) {
    std::mt19937 rng(GetParam());
    MessageView view;
    Model model;
    const int initialLines = std::uniform_int_distribution<int>(0, 6)(rng);
    for (int i = 0; i < initialLines; ++i) {
        const std::string line = RandomBytes(rng, 12);
        view.AppendLine(line);
        model.now.lines.push_back(line);
    }
    model.now.anchor = model.now.caret = model.End();

    // Odd seeds let the text grow to hundreds of lines (short selections, fewer deletions), so
    // that the gap and the pending step of the line starts travel far.
    const bool grow = GetParam() % 2 == 1;
    for (int step = 0; step < 3000; ++step) {
        const auto anyOffset = [&] {
            return std::uniform_int_distribution<Offset>(-1, model.End() + 1)(rng);
        };
        int op = std::uniform_int_distribution<int>(0, 10)(rng);
        if (grow && op >= 6 && op <= 9 && rng() % 2 == 0) op = 4;
        switch (op) {
            case 0: {
                const Offset a = anyOffset();
                const Offset c =
                    grow ? a + std::uniform_int_distribution<Offset>(-3, 3)(rng) : anyOffset();
                view.Select(a, c);
                model.now.anchor = model.Back(a);
                model.now.caret = model.Back(c);
                break;
            }
            case 1: {  // a program-set selection, possibly ending inside a break
                const Offset s = anyOffset(), n = anyOffset() / (grow ? 30 : 3);
                view.SetSelStart(s);
                view.SetSelLength(n);
                model.now.anchor = model.Clamp(s);
                model.now.caret = model.Clamp(model.now.anchor + std::max<Offset>(n, 0));
                break;
            }
            case 2:
            case 3: {
                const std::string text = RandomBytes(rng, 4);
                view.InsertText(text);
                model.ReplaceSelection({text});
                break;
            }
            case 4: {
                Lines lines(std::uniform_int_distribution<int>(1, 4)(rng));
                for (auto& line : lines) line = RandomBytes(rng, 5);
                view.ReplaceSelection(lines);
                model.ReplaceSelection(lines);
                break;
            }
            case 5:
                view.SplitLine();
                model.ReplaceSelection({"", ""});
                break;
            case 6:
                view.DeleteBackward();
                model.DeleteBackward();
                break;
            case 7:
                view.DeleteForward();
                model.DeleteForward();
                break;
            case 8:
            case 9:
                EXPECT_EQ(view.Undo(), !model.undo.empty());
                model.Undo();
                break;
            case 10:
                EXPECT_EQ(view.Redo(), !model.redo.empty());
                model.Redo();
                break;
        }
        ExpectSame(view, model, rng, step);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, MessageViewModel, testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

}  // namespace
}  // namespace segvane::core
