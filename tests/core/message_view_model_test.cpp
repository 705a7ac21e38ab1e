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
        DoOnBoth(view, model, {EditOp::Append, 0, 0, {RandomBytes(rng, 12)}});
        view.Check();
    }

    // Odd seeds let the text grow to hundreds of lines (short selections, fewer deletions), so
    // that the gap and the pending step of the line starts travel far.
    const bool grow = GetParam() % 2 == 1;
    for (int step = 0; step < 3000; ++step) {
        const auto anyOffset = [&] {
            return std::uniform_int_distribution<Offset>(-1, model.End() + 1)(rng);
        };
        int op = std::uniform_int_distribution<int>(0, 10)(rng);
        if (grow && op >= 6 && op <= 9 && rng() % 2 == 0) op = 4;
        // Ops 8 and 9 both undo, so that undo comes twice as often as redo.
        constexpr EditOp kOps[] = {EditOp::Select,         EditOp::SetSelection,  EditOp::Type,
                                   EditOp::Type,           EditOp::Replace,       EditOp::Split,
                                   EditOp::DeleteBackward, EditOp::DeleteForward, EditOp::Undo,
                                   EditOp::Undo,           EditOp::Redo};
        Edit edit{kOps[op], 0, 0, {}};
        switch (edit.op) {
            case EditOp::Select:
                edit.a = anyOffset();
                edit.b =
                    grow ? edit.a + std::uniform_int_distribution<Offset>(-3, 3)(rng) : anyOffset();
                break;
            case EditOp::SetSelection:  // may end inside a line break
                edit.a = anyOffset();
                edit.b = anyOffset() / (grow ? 30 : 3);
                break;
            case EditOp::Type:
                edit.text = {RandomBytes(rng, 4)};
                break;
            case EditOp::Replace:
                edit.text.resize(std::uniform_int_distribution<std::size_t>(1, 4)(rng));
                for (auto& line : edit.text) line = RandomBytes(rng, 5);
                break;
            default:
                break;
        }
        EXPECT_TRUE(DoOnBoth(view, model, edit)) << "step " << step;
        ExpectSame(view, model, rng, step);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, MessageViewModel, testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

}  // namespace
}  // namespace segvane::core
