// Random edits applied both to MessageView and to a plain list of strings that does everything the
// slow, obvious way; after every step the two must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/message_view.h"

namespace segvane::core {
namespace {

using Lines = std::vector<std::string>;

struct Model {
    struct State {
        Lines lines;
        Offset anchor = 0, caret = 0;
    };
    struct Step {
        State before, after;
    };
    State now;
    std::vector<Step> undo, redo;

    static Offset StartIn(const Lines& lines, Offset i) {
        Offset start = 0;
        for (Offset j = 0; j < i; ++j) start += static_cast<Offset>(lines[j].size()) + 2;
        return start;
    }
    Offset Start(Offset i) const { return StartIn(now.lines, i); }
    Offset Size(Offset i) const { return static_cast<Offset>(now.lines[i].size()); }
    Offset Count() const { return static_cast<Offset>(now.lines.size()); }
    Offset End() const { return Count() == 0 ? 0 : Start(Count() - 1) + Size(Count() - 1); }
    Offset LineOf(Offset x) const {
        Offset i = 0;
        while (i + 1 < Count() && Start(i + 1) <= x) ++i;
        return i;
    }
    Offset Clamp(Offset x) const { return std::clamp<Offset>(x, 0, End()); }
    Offset Back(Offset x) const {  // out of a break, backwards
        x = Clamp(x);
        return Count() == 0 ? 0 : std::min(x, Start(LineOf(x)) + Size(LineOf(x)));
    }
    Offset Forward(Offset x) const {  // out of a break, onwards
        x = Clamp(x);
        return Count() == 0 || x <= Start(LineOf(x)) + Size(LineOf(x)) ? x : x + 1;
    }

    void Replace(Offset from, Offset to, Lines with) {
        if (with.empty()) with = {""};
        const Lines old = now.lines.empty() ? Lines{""} : now.lines;
        const Offset a = LineOf(from), b = LineOf(to);
        const std::string head = old[a].substr(0, from - Start(a));
        const std::string tail = old[b].substr(to - Start(b));
        const auto last = a + static_cast<Offset>(with.size()) - 1;
        with.front() = head + with.front();
        const Offset caretCol = static_cast<Offset>(with.back().size());
        with.back() += tail;
        State next;
        next.lines = old;
        next.lines.erase(next.lines.begin() + a, next.lines.begin() + b + 1);
        next.lines.insert(next.lines.begin() + a, with.begin(), with.end());
        next.anchor = next.caret = StartIn(next.lines, last) + caretCol;
        if (next.lines == old) {
            now.anchor = now.caret = next.caret;
            return;
        }
        undo.push_back({now, next});
        redo.clear();
        now = next;
    }
    void ReplaceSelection(const Lines& with) {
        const Offset from = Forward(std::min(now.anchor, now.caret));
        const Offset to = Back(std::max(now.anchor, now.caret));
        Replace(std::min(from, to), to, with);
    }
    void DeleteBackward() {
        if (now.anchor != now.caret) return ReplaceSelection({""});
        const Offset at = Back(now.caret);
        if (at == 0) return;
        Replace(at - (at == Start(LineOf(at)) ? 2 : 1), at, {""});
    }
    void DeleteForward() {
        if (now.anchor != now.caret) return ReplaceSelection({""});
        const Offset at = Back(now.caret);
        if (at == End()) return;
        Replace(at, at + (at == Start(LineOf(at)) + Size(LineOf(at)) ? 2 : 1), {""});
    }
    // Undo restores text and selection of before the step (the selection out of line breaks),
    // redo those of after it.
    void Undo() {
        if (undo.empty()) return;
        redo.push_back(undo.back());
        undo.pop_back();
        now = redo.back().before;
        now.anchor = Back(now.anchor);
        now.caret = Back(now.caret);
    }
    void Redo() {
        if (redo.empty()) return;
        undo.push_back(redo.back());
        redo.pop_back();
        now = undo.back().after;
    }
};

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
