#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cell_columns.h"
#include "line_buffer.h"
#include "text/characters.h"
#include "text/message_view.h"
#include "text/terminators.h"
#include "undo_history.h"

namespace segvane::core {

// The state behind MessageView and the offset arithmetic shared by its source files.
struct MessageView::Impl {
    static constexpr Offset kBreakWidth = kBreakOffsets;

    LineBuffer buffer;
    Offset anchor = 0;
    Offset caret = 0;
    UndoHistory history;
    TextEncoding encoding = TextEncoding::Windows1252;
    // Filled as columns are asked for, also by const functions; edits keep it up to date.
    CellColumns cells;
    // What the last ReplaceRange or ApplyPatches did.
    TextChange change;

    Offset Lines() const { return buffer.Lines(); }
    // First offset of line i, for i in 0..Lines() (line Lines() starts after a last break).
    Offset OffsetOfLine(Offset i) const { return buffer.Start(i) + kBreakWidth * i; }
    // The offset after the last byte of line i.
    Offset EndOfLine(Offset i) const { return OffsetOfLine(i) + buffer.Length(i); }
    Offset TextEnd() const { return Lines() == 0 ? 0 : EndOfLine(Lines() - 1); }
    Offset Clamp(Offset x) const { return std::clamp<Offset>(x, 0, TextEnd()); }
    // The line holding offset x (already clamped); 0 for an empty view.
    Offset LineOf(Offset x) const {
        return buffer.Starts().LastLineAtOrBefore(
            x, [](Offset i, Offset start) { return start + kBreakWidth * i; });
    }
    // x clamped, and moved back to the end of its line when it lies inside the line break.
    Offset OutOfBreak(Offset x) const {
        x = Clamp(x);
        return Lines() == 0 ? 0 : std::min(x, EndOfLine(LineOf(x)));
    }
    // x clamped, and moved on to the next line's start when it lies inside the line break.
    Offset OutOfBreakForward(Offset x) const {
        x = Clamp(x);
        return Lines() == 0 || x <= EndOfLine(LineOf(x)) ? x : OffsetOfLine(LineOf(x) + 1);
    }
    // The selection shrunk to whole bytes and breaks: a selection end that takes only half a line
    // break leaves that half out. Gives from <= to.
    std::pair<Offset, Offset> SelectedRange() const {
        const Offset from = OutOfBreakForward(std::min(anchor, caret));
        const Offset to = OutOfBreak(std::max(anchor, caret));
        return {std::min(from, to), to};
    }

    // Characters (message_view_cells.cpp), by line and byte column.
    // The start of the character holding byte col of line i.
    Offset CharacterStartInLine(Offset i, Offset col) const;
    // The start of the character holding offset x, which lies outside line breaks.
    Offset CharacterStartAt(Offset x) const {
        if (Lines() == 0) return 0;
        const Offset line = LineOf(x);
        return OffsetOfLine(line) + CharacterStartInLine(line, x - OffsetOfLine(line));
    }
    // The character starting at byte col of line i, col before the line's end.
    Character CharacterInLine(Offset i, Offset col) const;
    // Whether the bytes are exactly one character.
    bool IsOneCharacter(std::string_view bytes) const;

    // Segments (message_view_edit.cpp): every line but the last ends with a CR or LF, and edits
    // keep it so.
    // The terminator at the end of line i.
    Terminator TerminatorOf(Offset i) const;
    // The offset where line i's terminator starts (its end when it has none).
    Offset TerminatorStart(Offset i) const {
        return EndOfLine(i) - static_cast<Offset>(TerminatorLength(TerminatorOf(i)));
    }
    // The bytes a line break typed or pasted at x is written with: the terminator of x's line,
    // else that of the line above, else CR.
    std::string_view NewLineTerminatorAt(Offset x) const;
    // from..to grown so that a deletion which touches a terminator or a line break takes both and
    // joins the lines.
    std::pair<Offset, Offset> WidenToSegments(Offset from, Offset to) const;
    // Text put in at x goes before the terminator of x's line, never into or after it.
    Offset InsertionPoint(Offset x) const;

    // Editing (message_view_edit.cpp). Offsets given here lie outside line breaks.
    // The offsets that lines joined by breaks take up.
    static Offset OffsetLength(const std::vector<std::string>& lines);
    std::vector<std::string> TextOf(Offset from, Offset to) const;
    // Puts lines in place of from..to; returns the offset after them. `change` tells what it did.
    Offset ReplaceRange(Offset from, Offset to, const std::vector<std::string>& lines);
    // ReplaceRange as one undoable step; the caret ends after the new text (at the start of the
    // character there). Nothing when the text stays as it was.
    std::optional<TextChange> Edit(Offset from, Offset to, const std::vector<std::string>& lines);

    // Replacements inside lines (message_view_patches.cpp).
    // The line holding x, looked for from `line` on (x lies in it or after it).
    Offset LineAtOrAfter(Offset line, Offset x) const;
    // Makes a step's patches (undo: takes them back), with the bytes they put in, back to back;
    // `change` tells what they did.
    void ApplyPatches(const std::vector<EditStep::Patch>& patches, bool undo,
                      std::string_view texts);
};

}  // namespace segvane::core
