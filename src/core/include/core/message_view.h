#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"

namespace segvane::core {

// The message as the editor holds it: a list of lines of the file's bytes and a selection. Every
// line but the last normally ends with its segment's terminator (CR LF, LF CR, LF or CR), and
// edits keep it so: a line break is never typed without a terminator before it, and a terminator
// is never deleted without the break after it. Offsets count every byte of every line plus two for
// every line break, so the first offset of line i is the sum of (length + 2) over the lines before
// it. Offsets start(i) + length(i) and start(i) + length(i) + 1 belong to line i.
//
// Every function takes any offset or index: offsets are clamped to 0..TextEnd(), indexes past the
// end read as an empty line. User edits and caret movements never leave a selection end inside a
// line break; only the program's SetSelStart and SetSelLength may, and reading back gives exactly
// what was set (clamped to 0..TextEnd()).
class MessageView {
public:
    MessageView();
    ~MessageView();
    // A view holds a whole file; copying it by accident would be slow.
    MessageView(const MessageView&) = delete;
    MessageView& operator=(const MessageView&) = delete;
    // A view moved from may only be assigned to or destroyed.
    MessageView(MessageView&&) noexcept;
    MessageView& operator=(MessageView&&) noexcept;

    // --- Content ---------------------------------------------------------------------------
    void Clear();                            // no lines, caret at 0, undo history dropped
    void AppendLine(std::string_view text);  // new last line, caret after it, undo history dropped
    // Room for this many bytes and lines in all, so that appending up to them allocates nothing
    // more; loading calls it with the file size. Only a hint: more may be appended.
    void Reserve(Offset bytes, Offset lines);
    // Loading in bulk, without copying the bytes again: a file is read straight into the room
    // after the last line, then cut into lines there. SpaceAfterText gives room for keep + count
    // bytes, the first keep of them as the last call left them (no other change in between).
    // AppendLines makes the first bytes there new last lines of the given lengths, as AppendLine
    // would.
    char* SpaceAfterText(Offset keep, Offset count);
    void AppendLines(std::span<const Offset> lengths);
    Offset LineCount() const;
    // Line i without its break; empty for an index out of range. The view stays valid until the
    // next edit (reading other lines does not invalidate it).
    std::string_view Line(Offset i) const;
    // Bytes col..col + count of line i, cut to the line. Costs only those bytes whatever the
    // line's length (Line(i) may move the bytes of the whole line after an edit inside it), so a
    // repaint of a few columns of a huge line stays cheap. Valid until the next edit or the next
    // read of an overlapping part of the same line.
    std::string_view LinePart(Offset i, Offset col, Offset count) const;
    Offset LineLength(Offset i) const;  // 0 out of range
    Offset LineStart(Offset i) const;   // first offset of line i, clamped to 0..LineCount()-1
    // The line holding offset x (a break belongs to the line before it).
    Offset LineOfOffset(Offset x) const;
    Offset TextEnd() const;            // the last offset: after the last byte of the last line
    Offset LongestLineLength() const;  // for the horizontal scroll range
    // The selected bytes as text: where the selection reaches into the terminator at a line's end
    // or the line break after it, the two together are written as one lineBreak. Half a break
    // alone is no text.
    std::string SelectedText(std::string_view lineBreak = "\r\n") const;

    // The bytes a line break typed at the selection is written with: the terminator of the
    // selection's line, else of the line above, else CR.
    std::string_view NewLineTerminator() const;

    // --- Selection (the message view operations) -----------------------------------------
    Offset SelStart() const;                   // smaller end of the selection
    Offset SelLength() const;                  // number of selected offsets, never negative
    Offset Anchor() const;                     // the fixed end
    Offset Caret() const;                      // the moving end
    void SetSelStart(Offset v);                // caret at v, nothing selected
    void SetSelLength(Offset n);               // selection SelStart..SelStart+n, caret at its end
    void Select(Offset anchor, Offset caret);  // both ends moved out of a line break
    Offset LineFromChar() const;               // line of the selection start
    Offset LineIndex() const;                  // first offset of the caret's line
    // The nearest offset at a byte boundary: an offset inside a line break moves to the end of the
    // line before it.
    Offset ClampOutOfBreak(Offset x) const;

    // --- Words (for double click and Ctrl+arrows) ----------------------------------------
    // A word is a run of letters (Windows-1252 letters included), digits and underscores; blanks
    // (space, tab) and all other bytes form runs of their own, so HL7 delimiters and markers stop
    // a word. Between a word and another run, the word is taken.
    Offset WordStart(Offset x) const;  // start of the word or run of other bytes around x
    Offset WordEnd(Offset x) const;    // end of it
    // Ctrl+Right: past the run at x and the blanks after it; from a line end to the next line.
    Offset NextWordBoundary(Offset x) const;
    // Ctrl+Left: back over blanks to the start of the run before; from a line start to the end
    // of the line before.
    Offset PreviousWordBoundary(Offset x) const;
    void SelectWordAt(Offset x);

    // --- Editing (each one undoable step) ------------------------------------------------
    // Replaces the selection with lines joined by line breaks (one element: no break; {"", ""}:
    // a single break; none: deletes); a CR LF, LF or CR inside an element is a break too. Every
    // break is written as the terminator of the selection's line (else of the line above, else
    // CR) followed by a line break, so each new line is a segment. Text put in at an offset
    // inside or after a terminator goes before it. A deletion that touches a terminator or a line
    // break removes both and joins the lines. The caret ends after the inserted text. Typing into
    // a view without lines makes its first line (and undoing that leaves no lines again). An
    // edit that changes nothing records no step. A terminator given here is written instead.
    void ReplaceSelection(const std::vector<std::string>& lines, std::string_view terminator = {});
    void InsertText(std::string_view bytes);  // ReplaceSelection({bytes})
    void SplitLine();                         // ReplaceSelection({"", ""}): Enter
    // With a selection: deletes it. Else the byte or line break before (after) the caret, a
    // caret inside a break counting as at its line's end; with the rule above for terminators.
    void DeleteBackward();
    void DeleteForward();
    bool CanUndo() const;
    bool CanRedo() const;
    // Undo restores text and selection of before the step, Redo those of after it; a restored
    // selection end never lies inside a line break.
    bool Undo();
    bool Redo();

    // --- Saved state -----------------------------------------------------------------------
    // Marks the text as the one in the file (just loaded or saved). IsModified tells whether it
    // differs since, as far as the undo history knows: undoing or redoing back to that point
    // makes it unmodified again; Clear and the appends, which drop the history, leave it
    // modified. A new view is unmodified.
    void MarkSaved();
    bool IsModified() const;

    // Checks the internal invariants; aborts with a message when broken. For tests.
    void Check() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace segvane::core
