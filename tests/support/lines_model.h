#pragma once

// A plain list of lines that does every message view edit the slow, obvious way: the reference
// that the randomized tests and the edit fuzzer hold MessageView to. Lines keep their segment
// terminators: a break goes in after the terminator of its line, a deletion that touches a
// terminator or a break takes both. In UTF-8 the characters of a line are found by walking it from
// its start.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/characters.h"
#include "text/message_view.h"
#include "text/types.h"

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
    TextEncoding encoding = TextEncoding::Windows1252;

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

    // The characters of a line: where each starts, and the line's end.
    std::vector<Offset> CharacterStarts(const std::string& line) const {
        std::vector<Offset> starts;
        for (std::size_t pos = 0; pos < line.size();
             pos += CharacterAt(line, pos, encoding).length) {
            starts.push_back(static_cast<Offset>(pos));
        }
        starts.push_back(static_cast<Offset>(line.size()));
        return starts;
    }
    // The start of the character that holds x (outside a break) in lines.
    Offset CharacterStartIn(const Lines& lines, Offset x) const {
        if (lines.empty()) return 0;
        Offset i = 0;
        while (i + 1 < static_cast<Offset>(lines.size()) && StartIn(lines, i + 1) <= x) ++i;
        const std::vector<Offset> starts = CharacterStarts(lines[i]);
        const Offset col = x - StartIn(lines, i);
        return StartIn(lines, i) + *(std::upper_bound(starts.begin(), starts.end(), col) - 1);
    }
    // x out of a break, then back to the start of its character.
    Offset CharacterStart(Offset x) const { return CharacterStartIn(now.lines, Back(x)); }
    // The cells of the characters before x's character on its line.
    Offset Column(Offset x) const {
        x = CharacterStart(x);
        if (Count() == 0) return 0;
        const Offset i = LineOf(x);
        Offset cells = 0;
        for (std::size_t pos = 0; static_cast<Offset>(pos) < x - Start(i);) {
            const Character c = CharacterAt(now.lines[i], pos, encoding);
            pos += c.length;
            cells += c.cells;
        }
        return cells;
    }
    bool IsOneCharacter(const std::string& text) const {
        return !text.empty() && CharacterAt(text, 0, encoding).length == text.size();
    }
    void SetEncoding(TextEncoding to) {
        if (to == encoding) return;
        encoding = to;
        now.anchor = CharacterStart(now.anchor);
        now.caret = CharacterStart(now.caret);
    }

    // The final CR LF, LF CR, LF or CR of a line.
    static std::string TerminatorOf(const std::string& line) {
        for (const char* t : {"\r\n", "\n\r", "\n", "\r"}) {
            const std::string end(t);
            if (line.size() >= end.size() &&
                line.compare(line.size() - end.size(), end.size(), end) == 0)
                return end;
        }
        return "";
    }
    Offset TerminatorStart(Offset i) const {
        return Start(i) + Size(i) - static_cast<Offset>(TerminatorOf(now.lines[i]).size());
    }
    // A break typed at x ends its line with x's line's terminator, else the line above's, else CR.
    std::string NewLineTerminator(Offset x) const {
        if (Count() == 0) return "\r";
        const Offset i = LineOf(x);
        std::string t = TerminatorOf(now.lines[i]);
        if (t.empty() && i > 0) t = TerminatorOf(now.lines[i - 1]);
        return t.empty() ? "\r" : t;
    }
    // Every line whose terminator or following break overlaps from..to loses both.
    std::pair<Offset, Offset> Widen(Offset from, Offset to) const {
        Offset a = from, b = to;
        for (Offset i = 0; i < Count(); ++i) {
            const Offset t = TerminatorStart(i);
            const Offset end = i + 1 < Count() ? Start(i + 1) : Start(i) + Size(i);
            if (t < end && std::max(from, t) < std::min(to, end)) {
                a = std::min(a, t);
                b = std::max(b, end);
            }
        }
        return {a, b};
    }
    // The lines as they go in: split at CR LF, LF and CR, each break after the terminator.
    static Lines Segments(const Lines& with, const std::string& terminator) {
        Lines out;
        for (const std::string& element : with) {
            out.emplace_back();
            for (std::size_t i = 0; i < element.size(); ++i) {
                const char c = element[i];
                if (c != '\r' && c != '\n') {
                    out.back() += c;
                    continue;
                }
                if (c == '\r' && i + 1 < element.size() && element[i + 1] == '\n') ++i;
                out.emplace_back();
            }
        }
        if (out.empty()) out.emplace_back();
        for (std::size_t k = 0; k + 1 < out.size(); ++k) out[k] += terminator;
        return out;
    }

    void Replace(Offset from, Offset to, Lines with) {
        if (with.empty()) with = {""};
        const bool typing = with.size() == 1 && IsOneCharacter(with.front());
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
        next.anchor = next.caret =
            CharacterStartIn(next.lines, StartIn(next.lines, last) + caretCol);
        if (next.lines == old) {
            now.anchor = now.caret = next.caret;
            return;
        }
        // A typed character right where the last run of typing left the caret joins that run.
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
        const Offset selFrom = Forward(std::min(now.anchor, now.caret));
        const Offset selTo = Back(std::max(now.anchor, now.caret));
        const Offset first = std::min(selFrom, selTo);
        const Lines segments = Segments(with, NewLineTerminator(first));
        auto [from, to] = Widen(first, selTo);
        const bool inserts = segments.size() > 1 || !segments.front().empty();
        if (from == to && inserts && Count() > 0) {
            from = to = std::min(from, TerminatorStart(LineOf(from)));
        }
        Replace(from, to, segments);
    }
    void DeleteBackward() {
        if (now.anchor != now.caret) return ReplaceSelection({""});
        const Offset at = Back(now.caret);
        if (at == 0) return;
        const Offset before = at == Start(LineOf(at)) ? at - 2 : CharacterStart(at - 1);
        const auto [from, to] = Widen(before, at);
        Replace(from, to, {""});
    }
    void DeleteForward() {
        if (now.anchor != now.caret) return ReplaceSelection({""});
        const Offset at = Back(now.caret);
        if (at == End()) return;
        const Offset i = LineOf(at);
        Offset after = at + 2;
        if (at != Start(i) + Size(i)) {
            const std::vector<Offset> starts = CharacterStarts(now.lines[i]);
            after = Start(i) + *std::upper_bound(starts.begin(), starts.end(), at - Start(i));
        }
        const auto [from, to] = Widen(at, after);
        Replace(from, to, {""});
    }
    // Undo restores text and selection of before the step (the selection out of line breaks and
    // characters), redo those of after it.
    void Undo() {
        if (undo.empty()) return;
        redo.push_back(undo.back());
        undo.pop_back();
        now = redo.back().before;
        now.anchor = CharacterStart(now.anchor);
        now.caret = CharacterStart(now.caret);
    }
    void Redo() {
        if (redo.empty()) return;
        undo.push_back(redo.back());
        redo.pop_back();
        now = undo.back().after;
        now.anchor = CharacterStart(now.anchor);
        now.caret = CharacterStart(now.caret);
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
    Encoding,  // UTF-8 when a is odd, else Windows-1252
};
struct Edit {
    EditOp op;
    Offset a = 0, b = 0;
    Lines text;
};

// Whether an edit's change record tells what happened to the lines: the lines before firstLine
// and those after the replaced ones are the same, moved by the record's shifts; no record when
// the lines stayed as they were.
inline bool ChangeTells(const Lines& before, const Lines& after,
                        const std::optional<TextChange>& change) {
    if (!change) return before == after;
    const auto count = [](const Lines& lines) { return static_cast<Offset>(lines.size()); };
    const Offset first = change->firstLine;
    if (first < 0 || change->linesRemoved < 0 || change->linesAdded < 0 ||
        first + change->linesRemoved > count(before) || first + change->linesAdded > count(after) ||
        count(after) - count(before) != change->LineShift()) {
        return false;
    }
    const auto end = [&count](const Lines& lines) {
        return lines.empty() ? 0
                             : LinesModel::StartIn(lines, count(lines) - 1) +
                                   static_cast<Offset>(lines.back().size());
    };
    return std::equal(before.begin(), before.begin() + first, after.begin()) &&
           std::equal(before.begin() + first + change->linesRemoved, before.end(),
                      after.begin() + first + change->linesAdded, after.end()) &&
           change->from >= LinesModel::StartIn(before, first) &&
           end(after) - end(before) == change->Shift();
}

// Does the edit on both; false when the view's Undo or Redo answered other than the model's
// history says it must, or an edit's change record does not tell what it did.
inline bool DoOnBoth(MessageView& view, LinesModel& model, const Edit& edit) {
    const Lines before = model.now.lines;
    std::optional<TextChange> change;
    switch (edit.op) {
        case EditOp::Append:
            view.AppendLine(edit.text.front());
            model.now.lines.push_back(edit.text.front());
            model.now.anchor = model.now.caret = model.End();
            model.undo.clear();
            model.redo.clear();
            return true;
        case EditOp::Select:
            view.Select(edit.a, edit.b);
            model.now.anchor = model.CharacterStart(edit.a);
            model.now.caret = model.CharacterStart(edit.b);
            break;
        case EditOp::SetSelection:
            view.SetSelStart(edit.a);
            view.SetSelLength(edit.b);
            model.now.anchor = model.Clamp(edit.a);
            model.now.caret = model.Clamp(model.now.anchor + std::max<Offset>(edit.b, 0));
            break;
        case EditOp::Type:
            change = view.InsertText(edit.text.front());
            model.ReplaceSelection({edit.text.front()});
            break;
        case EditOp::Replace:
            change = view.ReplaceSelection(edit.text);
            model.ReplaceSelection(edit.text);
            break;
        case EditOp::Split:
            change = view.SplitLine();
            model.ReplaceSelection({"", ""});
            break;
        case EditOp::DeleteBackward:
            change = view.DeleteBackward();
            model.DeleteBackward();
            break;
        case EditOp::DeleteForward:
            change = view.DeleteForward();
            model.DeleteForward();
            break;
        case EditOp::Undo: {
            const bool expected = !model.undo.empty();
            model.Undo();
            change = view.Undo();
            if (change.has_value() != expected) return false;
            break;
        }
        case EditOp::Redo: {
            const bool expected = !model.redo.empty();
            model.Redo();
            change = view.Redo();
            if (change.has_value() != expected) return false;
            break;
        }
        case EditOp::Encoding: {
            const TextEncoding to =
                edit.a % 2 != 0 ? TextEncoding::Utf8 : TextEncoding::Windows1252;
            view.SetEncoding(to);
            model.SetEncoding(to);
            break;
        }
    }
    return ChangeTells(before, model.now.lines, change);
}

}  // namespace segvane::core
