// Characters and cells of the message view in UTF-8: the caret steps over whole characters,
// deletions take whole characters, and cell columns map to bytes and back, also deep in long
// lines after edits.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/characters.h"
#include "text/message_view.h"
#include "view_lines.h"

namespace segvane::core {
namespace {

using Lines = std::vector<std::string>;

// "a", "ö" (2 bytes), "€" (3), "😀" (4, two cells), an invalid byte, "中" (3, two cells), CR.
const std::string kMixed = "a\xC3\xB6\xE2\x82\xAC\xF0\x9F\x98\x80\xFF\xE4\xB8\xAD\r";
// Character starts (byte columns) of kMixed and their cells.
const std::vector<Offset> kStarts = {0, 1, 3, 6, 10, 11, 14, 15};
const std::vector<Offset> kCells = {0, 1, 2, 3, 5, 6, 8, 9};

MessageView Utf8View(const Lines& lines) {
    MessageView view = ViewOf(lines);
    view.SetEncoding(TextEncoding::Utf8);
    return view;
}

TEST(MessageViewCells, TheCaretStepsOverWholeCharacters) {
    const MessageView view = Utf8View({kMixed, "b"});
    for (std::size_t k = 0; k + 1 < kStarts.size(); ++k) {
        EXPECT_EQ(view.NextCharacter(kStarts[k]), kStarts[k + 1]) << k;
        EXPECT_EQ(view.PreviousCharacter(kStarts[k + 1]), kStarts[k]) << k;
        for (Offset x = kStarts[k]; x < kStarts[k + 1]; ++x) {
            EXPECT_EQ(view.CharacterStart(x), kStarts[k]) << x;
            EXPECT_EQ(view.ColumnOfOffset(x), kCells[k]) << x;
        }
        for (Offset cell = kCells[k]; cell < kCells[k + 1]; ++cell) {
            EXPECT_EQ(view.OffsetOfColumn(0, cell), kStarts[k]) << cell;
        }
    }
    // Line ends, breaks and the next line.
    EXPECT_EQ(view.NextCharacter(15), 15);
    EXPECT_EQ(view.PreviousCharacter(0), 0);
    EXPECT_EQ(view.CharacterStart(16), 15);  // inside the line break
    EXPECT_EQ(view.ColumnOfOffset(15), 9);
    EXPECT_EQ(view.OffsetOfColumn(0, 99), 15);
    EXPECT_EQ(view.OffsetOfColumn(1, 0), 17);
    EXPECT_EQ(view.OffsetOfColumn(1, 5), 18);
    EXPECT_EQ(view.ColumnOfOffset(18), 1);

    // The same bytes in Windows-1252: one byte, one character, one cell.
    MessageView plain;
    plain.AppendLine(kMixed);
    for (Offset x = 0; x <= 15; ++x) {
        EXPECT_EQ(plain.CharacterStart(x), x);
        EXPECT_EQ(plain.ColumnOfOffset(x), x);
        EXPECT_EQ(plain.OffsetOfColumn(0, x), x);
        EXPECT_EQ(plain.NextCharacter(x), std::min<Offset>(x + 1, 15));
    }
}

TEST(MessageViewCells, DeletionTakesWholeCharacters) {
    for (std::size_t k = 0; k + 2 < kStarts.size(); ++k) {
        SCOPED_TRACE(k);
        const std::string without = kMixed.substr(0, static_cast<std::size_t>(kStarts[k])) +
                                    kMixed.substr(static_cast<std::size_t>(kStarts[k + 1]));
        MessageView view = Utf8View({kMixed});
        view.SetSelStart(kStarts[k + 1]);
        view.DeleteBackward();
        EXPECT_EQ(LinesOf(view), Lines{without});
        EXPECT_EQ(view.Caret(), kStarts[k]);
        ASSERT_TRUE(view.Undo());
        EXPECT_EQ(LinesOf(view), Lines{kMixed});
        EXPECT_EQ(view.Caret(), kStarts[k + 1]);

        view.SetSelStart(kStarts[k]);
        view.DeleteForward();
        EXPECT_EQ(LinesOf(view), Lines{without});
        EXPECT_EQ(view.Caret(), kStarts[k]);
        view.Check();
    }
    // In Windows-1252 the same bytes go one at a time.
    MessageView plain;
    plain.AppendLine(kMixed);
    plain.SetSelStart(3);
    plain.DeleteBackward();
    EXPECT_EQ(plain.Line(0), kMixed.substr(0, 2) + kMixed.substr(3));
}

TEST(MessageViewCells, TypedCharactersOfSeveralBytesAreOneRunOfTyping) {
    MessageView view = Utf8View({"PID|"});
    view.SetSelStart(4);
    for (const char* character : {"Z", "o", "\xC3\xAB", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"}) {
        view.InsertText(character);
    }
    EXPECT_EQ(view.Line(0), "PID|Zo\xC3\xAB\xE4\xB8\xAD\xF0\x9F\x98\x80");
    ASSERT_TRUE(view.Undo());
    EXPECT_FALSE(view.CanUndo());
    EXPECT_EQ(view.Line(0), "PID|");
    // In Windows-1252 two bytes typed at once are pasted text, not typing.
    MessageView plain;
    plain.AppendLine("PID|");
    plain.InsertText("a");
    plain.InsertText("\xC3\xAB");
    plain.InsertText("b");
    EXPECT_TRUE(plain.Undo());
    EXPECT_TRUE(plain.Undo());
    EXPECT_TRUE(plain.Undo());
}

TEST(MessageViewCells, ChangingTheEncodingKeepsTheBytesAndMovesTheCaretOutOfACharacter) {
    MessageView view;
    view.AppendLine(kMixed);
    view.Select(2, 8);  // inside ö and inside 😀, as Windows-1252 allows
    view.SetEncoding(TextEncoding::Utf8);
    EXPECT_EQ(view.Encoding(), TextEncoding::Utf8);
    EXPECT_EQ(view.Anchor(), 1);
    EXPECT_EQ(view.Caret(), 6);
    EXPECT_EQ(view.Line(0), kMixed);
    view.Clear();
    EXPECT_EQ(view.Encoding(), TextEncoding::Windows1252);
}

TEST(MessageViewCells, WordsAreRunsOfLettersOfAnyScript) {
    // PID|Зоя^Schröder~中文 x\xFFy
    const std::string line =
        "PID|\xD0\x97\xD0\xBE\xD1\x8F^Schr\xC3\xB6"
        "der~\xE4\xB8\xAD\xE6\x96\x87 x\xFFy";
    const MessageView view = Utf8View({line});
    const struct {
        Offset x, start, end;
    } cases[] = {
        {4, 4, 10},   {6, 4, 10},   {10, 4, 10},   // Зоя, from inside a letter too
        {11, 11, 20}, {16, 11, 20},                // Schröder is one word
        {21, 21, 27}, {23, 21, 27},                // 中文
        {28, 28, 29}, {29, 28, 29}, {30, 30, 31},  // x and y: the invalid byte is no letter
    };
    for (const auto& c : cases) {
        EXPECT_EQ(view.WordStart(c.x), c.start) << c.x;
        EXPECT_EQ(view.WordEnd(c.x), c.end) << c.x;
    }
    EXPECT_EQ(view.NextWordBoundary(11), 20);
    EXPECT_EQ(view.NextWordBoundary(21), 28);  // past the blank after 中文
    EXPECT_EQ(view.PreviousWordBoundary(20), 11);
    EXPECT_EQ(view.PreviousWordBoundary(28), 21);
}

// The cell column of every byte column of a line, found the slow way: walking the line from its
// start; a byte inside a character has the column of the character.
std::vector<Offset> CellsOfEveryByte(std::string_view line) {
    std::vector<Offset> cells;
    Offset cell = 0;
    for (std::size_t pos = 0; pos < line.size();) {
        const Character c = CharacterAt(line, pos, TextEncoding::Utf8);
        cells.insert(cells.end(), c.length, cell);
        pos += c.length;
        cell += c.cells;
    }
    cells.push_back(cell);
    return cells;
}

void ExpectColumnsOfALine(const MessageView& view, Offset i, std::mt19937& rng) {
    const std::vector<Offset> cells = CellsOfEveryByte(view.Line(i));
    const Offset start = view.LineStart(i);
    for (int probe = 0; probe < 50; ++probe) {
        const Offset col =
            std::uniform_int_distribution<Offset>(0, static_cast<Offset>(cells.size()) - 1)(rng);
        const Offset x = view.CharacterStart(start + col);
        ASSERT_EQ(view.ColumnOfOffset(start + col), cells[static_cast<std::size_t>(col)])
            << "line " << i << " byte " << col;
        ASSERT_EQ(view.OffsetOfColumn(i, cells[static_cast<std::size_t>(col)]), x)
            << "line " << i << " byte " << col;
    }
}

// A long line keeps checkpoints; edits anywhere in it, line breaks put in and taken out, replace
// all and undo keep every answer equal to a walk from the line's start.
TEST(MessageViewCells, ColumnsOfLongLinesStayRightThroughEdits) {
    std::mt19937 rng(11);
    const char* pieces[] = {"abc", "\xC3\xB6", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xB6", "|"};
    std::string longLine;
    while (longLine.size() < 200'000) longLine += pieces[rng() % std::size(pieces)];
    MessageView view = Utf8View({"MSH|\r", longLine + "\r", longLine});
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        for (Offset i = 0; i < view.LineCount(); ++i) ExpectColumnsOfALine(view, i, rng);
        view.Check();
        const Offset line = std::uniform_int_distribution<Offset>(0, view.LineCount() - 1)(rng);
        const Offset at =
            view.CharacterStart(view.LineStart(line) + std::uniform_int_distribution<Offset>(
                                                           0, view.LineLength(line))(rng));
        view.SetSelStart(at);
        switch (round % 6) {
            case 0:
                view.InsertText(pieces[rng() % std::size(pieces)]);
                break;
            case 1:
                view.DeleteBackward();
                break;
            case 2:
                view.SplitLine();
                break;
            case 3:
                view.DeleteForward();
                break;
            case 4:
                view.Undo();
                break;
            case 5: {
                // Replace all: a few patches along the line, before its terminator.
                const Offset start = view.LineStart(line);
                const Offset end = start + view.LineLength(line) - 1;
                const std::string_view texts[] = {"\xC3\xB6", "x\xB6", "ab"};
                std::vector<MessageView::Patch> patches;
                std::string inserted;
                Offset from = at;
                for (const std::string_view text : texts) {
                    const Offset to = view.NextCharacter(from);
                    if (from >= end || to > end) break;
                    patches.push_back({from, to, static_cast<Offset>(text.size())});
                    inserted += text;
                    from = view.CharacterStart(std::min(end, to + 7));
                }
                ASSERT_TRUE(view.ReplaceWithinLines(patches, inserted));
                break;
            }
        }
    }
}

}  // namespace
}  // namespace segvane::core
