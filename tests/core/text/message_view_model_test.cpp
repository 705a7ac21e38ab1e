// Random edits applied both to MessageView and to a plain list of strings that does everything the
// slow, obvious way; after every step the two must agree. In UTF-8 the cell columns are checked
// too, with checkpoints a few bytes apart so that short lines reach them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "cell_columns.h"
#include "text/message_view.h"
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

// UTF-8 text: letters, breaks, characters of two to four bytes (one of them wide), and the pieces
// of characters that edits may cut or join.
std::string RandomUtf8(std::mt19937& rng, int maxLength) {
    static const char* const kPieces[] = {
        "a",    "b",    "\r",      "\n", "\xC3\xB6", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80",
        "\xC3", "\xB6", "\xE4\xB8"};
    std::string s;
    const int count = std::uniform_int_distribution<int>(0, maxLength)(rng);
    for (int k = 0; k < count; ++k) s += kPieces[rng() % std::size(kPieces)];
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
    ASSERT_EQ(view.Encoding(), model.encoding);
    ASSERT_EQ(view.CharacterStart(x), model.CharacterStart(x)) << "step " << step;
    ASSERT_EQ(view.ColumnOfOffset(x), model.Column(x)) << "step " << step;
    if (model.Count() > 0) {
        const Offset line = model.LineOf(model.Back(x));
        const Offset cell = model.Column(x);
        ASSERT_EQ(view.OffsetOfColumn(line, cell), model.CharacterStart(x)) << "step " << step;
    }
}

class MessageViewModel : public testing::TestWithParam<unsigned> {
protected:
    void TearDown() override { CellColumns::SetSpacingForTesting(0); }
    void RandomEdits(bool utf8);
};

void MessageViewModel::RandomEdits(bool utf8) {
    std::mt19937 rng(GetParam());
    const auto randomText = [&](int maxLength) {
        return utf8 ? RandomUtf8(rng, maxLength) : RandomBytes(rng, maxLength);
    };
    MessageView view;
    Model model;
    const int initialLines = std::uniform_int_distribution<int>(0, 6)(rng);
    for (int i = 0; i < initialLines; ++i) {
        DoOnBoth(view, model, {EditOp::Append, 0, 0, {randomText(12)}});
        view.Check();
    }
    if (utf8) DoOnBoth(view, model, {EditOp::Encoding, 1, 0, {}});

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
                edit.text = {randomText(4)};
                break;
            case EditOp::Replace:
                edit.text.resize(std::uniform_int_distribution<std::size_t>(1, 4)(rng));
                for (auto& line : edit.text) line = randomText(5);
                break;
            default:
                break;
        }
        // Now and then the text is read in the other encoding for a while.
        if (utf8 && step % 100 == 99) edit = {EditOp::Encoding, step / 100, 0, {}};
        EXPECT_TRUE(DoOnBoth(view, model, edit)) << "step " << step;
        ExpectSame(view, model, rng, step);
        if (HasFatalFailure()) return;
    }
}

TEST_P(MessageViewModel, RandomEditsMatchAPlainListOfLines) {
    RandomEdits(false);
}

TEST_P(MessageViewModel, RandomUtf8EditsMatchAPlainListOfLines) {
    CellColumns::SetSpacingForTesting(GetParam() % 3 == 0 ? 1 : 8);
    RandomEdits(true);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MessageViewModel, testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

}  // namespace
}  // namespace segvane::core
