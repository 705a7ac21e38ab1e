#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_change.h"
#include "text/text_encoding.h"
#include "text/types.h"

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
    // Loading more of a file that grew: lines first.. become the bytes after the text again, as
    // SpaceAfterText(their length, ...) hands them out, to be cut anew with the bytes that
    // follow them and taken back by AppendLines. Drops the undo history; the selection is
    // clamped to the text left. Only AppendLines may come before the text is whole again.
    void ReopenLines(Offset first);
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

    // --- Bytes -------------------------------------------------------------------------------
    // The bytes of the file the view holds are its lines back to back, terminators included: a
    // line break takes its two offsets and no byte. These are the one conversion between the two.
    // Where line i's bytes start (clamped to 0..LineCount(): LineByteStart(LineCount()) is the
    // number of bytes).
    Offset LineByteStart(Offset i) const;
    // The byte that offset x stands before (x clamped to 0..TextEnd()); an offset in a line break
    // stands before the next line's first byte, and TextEnd() after the last byte.
    Offset ByteOfOffset(Offset x) const;
    // The offset that stands before byte b (b clamped to 0..the number of bytes); the inverse of
    // ByteOfOffset for every offset outside line breaks. The first byte of a line maps to the
    // line's start, never into the break before it.
    Offset OffsetOfByte(Offset b) const;
    // The bytes of lines first..end-1 back to back as they stand, in one piece; line i starts at
    // LineByteStart(i) - LineByteStart(first) in it. Valid until the next edit or read. Indexes
    // are clamped.
    std::string_view LinesBytes(Offset first, Offset end) const;
    // The line holding byte `position` (clamped to the lines).
    Offset LineOfByte(Offset position) const;
    // The first offset of the line after one that starts at `start` and holds `length` bytes:
    // LineStart(i + 1) from LineStart(i) and LineLength(i), for walking lines in order without
    // asking for every start.
    static constexpr Offset NextLineStart(Offset start, Offset length) {
        return start + length + kBreakOffsets;
    }

    // --- Selection (the message view operations) -----------------------------------------
    Offset SelStart() const;      // smaller end of the selection
    Offset SelLength() const;     // number of selected offsets, never negative
    Offset Anchor() const;        // the fixed end
    Offset Caret() const;         // the moving end
    void SetSelStart(Offset v);   // caret at v, nothing selected
    void SetSelLength(Offset n);  // selection SelStart..SelStart+n, caret at its end
    // Both ends moved out of a line break and to the start of their character.
    void Select(Offset anchor, Offset caret);
    Offset LineFromChar() const;  // line of the selection start
    Offset LineIndex() const;     // first offset of the caret's line
    // The nearest offset at a byte boundary: an offset inside a line break moves to the end of the
    // line before it.
    Offset ClampOutOfBreak(Offset x) const;

    // --- Characters and cells ---------------------------------------------------------------
    // How the bytes are read as characters. Windows-1252: a byte is a character and takes a
    // cell. UTF-8: a character is a well-formed sequence of one to four bytes, or a byte that
    // belongs to none alone, and takes a cell, two for an East Asian wide character. Offsets
    // still count bytes. Clear sets Windows-1252; loading sets the file's encoding.
    TextEncoding Encoding() const;
    // Reads the same bytes in another encoding. Selection ends inside a character move to its
    // start.
    void SetEncoding(TextEncoding encoding);
    // x moved out of a line break, then back to the start of the character that holds it.
    Offset CharacterStart(Offset x) const;
    // The end of the character at x (x at a line's end stays).
    Offset NextCharacter(Offset x) const;
    // The start of the character before x (x at a line's start stays).
    Offset PreviousCharacter(Offset x) const;
    // The cell column of x within its line: the cells of the characters before the one at x.
    Offset ColumnOfOffset(Offset x) const;
    // The start of the character that covers cell `column` of line i (clamped to the lines);
    // past the line's last cell, its end. In UTF-8 a long line keeps checkpoints, so that this
    // and ColumnOfOffset cost about the same anywhere in it.
    Offset OffsetOfColumn(Offset i, Offset column) const;

    // --- Words (for double click and Ctrl+arrows) ----------------------------------------
    // A word is a run of characters that are letters (of any script), digits and underscores;
    // blanks (space, tab) and all other characters form runs of their own, so HL7 delimiters and
    // markers stop a word. Between a word and another run, the word is taken.
    Offset WordStart(Offset x) const;  // start of the word or run of other bytes around x
    Offset WordEnd(Offset x) const;    // end of it
    // Ctrl+Right: past the run at x and the blanks after it; from a line end to the next line.
    Offset NextWordBoundary(Offset x) const;
    // Ctrl+Left: back over blanks to the start of the run before; from a line start to the end
    // of the line before.
    Offset PreviousWordBoundary(Offset x) const;
    void SelectWordAt(Offset x);

    // --- Editing (each one undoable step) ------------------------------------------------
    // Every edit returns what it changed, or nothing when the text stayed as it was (an edit
    // that changes nothing, a refused one, nothing to undo).
    // Replaces the selection with lines joined by line breaks (one element: no break; {"", ""}:
    // a single break; none: deletes); a CR LF, LF or CR inside an element is a break too. Every
    // break is written as the terminator of the selection's line (else of the line above, else
    // CR) followed by a line break, so each new line is a segment. Text put in at an offset
    // inside or after a terminator goes before it. A deletion that touches a terminator or a line
    // break removes both and joins the lines. The caret ends after the inserted text. Typing into
    // a view without lines makes its first line (and undoing that leaves no lines again). An
    // edit that changes nothing records no step. A terminator given here is written instead.
    std::optional<TextChange> ReplaceSelection(const std::vector<std::string>& lines,
                                               std::string_view terminator = {});
    std::optional<TextChange> InsertText(std::string_view bytes);  // ReplaceSelection({bytes})
    std::optional<TextChange> SplitLine();  // ReplaceSelection({"", ""}): Enter
    // With a selection: deletes it. Else the character or line break before (after) the caret, a
    // caret inside a break counting as at its line's end; with the rule above for terminators.
    std::optional<TextChange> DeleteBackward();
    std::optional<TextChange> DeleteForward();
    // Many replacements inside lines as one step (replace all): each patch puts the next
    // `inserted` bytes of `texts` in place of from..to. Patches come in ascending order without
    // overlapping, each within the bytes of one line before its terminator, and `texts` holds no
    // CR or LF, so every segment stays as it was. Anything else is refused: nothing, and nothing
    // changes. The selection is kept where it was, moved with the text.
    struct Patch {
        Offset from = 0;
        Offset to = 0;
        Offset inserted = 0;
    };
    std::optional<TextChange> ReplaceWithinLines(std::span<const Patch> patches,
                                                 std::string_view texts);
    bool CanUndo() const;
    bool CanRedo() const;
    // Undo restores text and selection of before the step, Redo those of after it; a restored
    // selection end never lies inside a line break or a character.
    std::optional<TextChange> Undo();
    std::optional<TextChange> Redo();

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
    // Offsets a line break takes: the one place where a break counts two.
    static constexpr Offset kBreakOffsets = 2;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace segvane::core
