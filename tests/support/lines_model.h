#pragma once

// A plain list of lines that does every message view edit the slow, obvious way: the reference
// that the randomized tests and the edit fuzzer hold MessageView to.
#include <algorithm>
#include <string>
#include <vector>

#include "core/message_view.h"
#include "core/types.h"

namespace segvane::core {

using Lines = std::vector<std::string>;

struct LinesModel {
    struct State {
        Lines lines;
        Offset anchor = 0, caret = 0;
    };
    struct Step {
        State before, after;
        bool typing = false;  // one typed byte, or a run of them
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
        const bool typing = with.size() == 1 && with.front().size() == 1;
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
        // A typed byte right where the last run of typing left the caret joins that run.
        if (typing && from == to && redo.empty() && !undo.empty() && undo.back().typing &&
            now.anchor == now.caret && now.caret == undo.back().after.caret) {
            undo.back().after = next;
            now = next;
            return;
        }
        undo.push_back({now, next, typing});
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

// One step of a random edit sequence, done on a MessageView and on the model alike.
enum class EditOp {
    Append,          // text[0] as a new last line
    Select,          // a user's selection from a to b
    SetSelection,    // the program's SelStart a, then SelLength b
    Type,            // text[0] typed over the selection
    Replace,         // the selection replaced by the lines of text
    Split,           // Enter
    DeleteBackward,  // Backspace
    DeleteForward,   // Delete
    Undo,
    Redo,
};
struct Edit {
    EditOp op;
    Offset a = 0, b = 0;
    Lines text;
};

// Does the edit on both; false when the view's Undo or Redo answered other than the model's
// history says it must.
inline bool DoOnBoth(MessageView& view, LinesModel& model, const Edit& edit) {
    switch (edit.op) {
        case EditOp::Append:
            view.AppendLine(edit.text.front());
            model.now.lines.push_back(edit.text.front());
            model.now.anchor = model.now.caret = model.End();
            model.undo.clear();
            model.redo.clear();
            break;
        case EditOp::Select:
            view.Select(edit.a, edit.b);
            model.now.anchor = model.Back(edit.a);
            model.now.caret = model.Back(edit.b);
            break;
        case EditOp::SetSelection:
            view.SetSelStart(edit.a);
            view.SetSelLength(edit.b);
            model.now.anchor = model.Clamp(edit.a);
            model.now.caret = model.Clamp(model.now.anchor + std::max<Offset>(edit.b, 0));
            break;
        case EditOp::Type:
            view.InsertText(edit.text.front());
            model.ReplaceSelection({edit.text.front()});
            break;
        case EditOp::Replace:
            view.ReplaceSelection(edit.text);
            model.ReplaceSelection(edit.text);
            break;
        case EditOp::Split:
            view.SplitLine();
            model.ReplaceSelection({"", ""});
            break;
        case EditOp::DeleteBackward:
            view.DeleteBackward();
            model.DeleteBackward();
            break;
        case EditOp::DeleteForward:
            view.DeleteForward();
            model.DeleteForward();
            break;
        case EditOp::Undo: {
            const bool expected = !model.undo.empty();
            model.Undo();
            return view.Undo() == expected;
        }
        case EditOp::Redo: {
            const bool expected = !model.redo.empty();
            model.Redo();
            return view.Redo() == expected;
        }
    }
    return true;
}

}  // namespace segvane::core
