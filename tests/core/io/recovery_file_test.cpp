/*
 * Checks that recovery files come back as written. A header holds the path, encoding, next save
 * action and a stamp, followed either by the whole text closed by WholeEnd or by a run of edit and
 * encoding records. FormatHeader, FormatEdit and FormatEncoding write the pieces that
 * ParseRecovery reads back, and ApplyEdits replays the records on a base text. The checks also
 * cover refusing cut or padded whole files, dropping an edit record cut short at the end, and
 * edits taken from a live MessageView rebuilding its exact bytes.
 */
#include "io/recovery_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "io/message_file.h"
#include "text/message_view.h"
#include "view_lines.h"

namespace segvane::core {
namespace {

// The header records the text's size and WholeEnd follows the text, so a cut file and a complete
// one differ.
std::string WholeFile(const RecoveryHeader& header, const std::string& text) {
    return FormatHeader(header, text.size()) + text + std::string(WholeEnd());
}

TEST(RecoveryFile, WholeTextRoundTripsEveryByteAndTheSaveTarget) {
    // The explicit length keeps the bytes after the embedded NUL; a plain literal would stop at
    // it.
    const std::string awkward = std::string("MSH|^~\\&|A\r\nPID|\0|x\n\nend\n\r\xFF", 28);
    const struct {
        RecoveryHeader header;
        std::string text;
    } cases[] = {
        {{RecoveryForm::Whole, "/data/in.hl7", TextEncoding::Utf8, SaveAction::Write,
          FileStamp{10, 1'700'000'000'123'456'789, 2049, 77}},
         awkward},
        {{RecoveryForm::Whole, "", TextEncoding::Windows1252, SaveAction::AskForName, {}}, ""},
        {{RecoveryForm::Whole,
          "/odd\nname 3\n",
          TextEncoding::Windows1252,
          SaveAction::ConfirmListing,
          {}},
         "a"},
        {{RecoveryForm::Whole, "/p", TextEncoding::Utf8, SaveAction::RefusePartial, {}}, "b"},
    };
    // Each header must come back equal, including an empty path, a path holding newlines and an
    // empty text; a whole-form file carries no edits.
    for (const auto& c : cases) {
        const std::optional<RecoveryContent> read = ParseRecovery(WholeFile(c.header, c.text));
        ASSERT_TRUE(read) << c.header.path;
        EXPECT_EQ(read->header, c.header);
        EXPECT_EQ(read->text, c.text);
        EXPECT_TRUE(read->edits.empty());
    }
}

TEST(RecoveryFile, DamagedFilesAreRefused) {
    const RecoveryHeader header{
        RecoveryForm::Whole, "/f", TextEncoding::Utf8, SaveAction::Write, {}};
    const std::string good = WholeFile(header, "MSH|x\r");
    ASSERT_TRUE(ParseRecovery(good));
    // A whole text is complete or nothing: every shorter file, and one with bytes after it.
    for (std::size_t size = 0; size < good.size(); ++size) {
        EXPECT_FALSE(ParseRecovery(good.substr(0, size))) << size;
    }
    // Bytes after the end marker that form no record make the file invalid.
    EXPECT_FALSE(ParseRecovery(good + "x\n"));
    // A valid edit record after the whole text is accepted: offset 4, length 1, "y" turns
    // "MSH|x\r" into "MSH|y\r".
    const std::optional<RecoveryContent> edited = ParseRecovery(good + FormatEdit({4, 1, "y"}));
    ASSERT_TRUE(edited);
    EXPECT_EQ(ApplyEdits(edited->text, edited->edits), "MSH|y\r");
    std::string wrongTarget = good;
    // Changing the action word to an unknown one makes the header unreadable, so the whole file is
    // refused.
    wrongTarget.replace(wrongTarget.find("write"), 5, "wrote");
    EXPECT_FALSE(ParseRecovery(wrongTarget));
    // Edits without the file they apply to mean nothing.
    RecoveryHeader edits = header;
    edits.form = RecoveryForm::Edits;
    EXPECT_FALSE(ParseRecovery(FormatHeader(edits)));
}

// Edits of every kind a view makes, each turned into a record as the window does: the records,
// applied to the file's bytes, give the view's bytes exactly.
TEST(RecoveryFile, RecordedEditsRebuildTheText) {
    // The base text mixes CR LF segments, a 200-byte field and a last segment with no terminator
    // that holds UTF-8 bytes.
    const std::string base = "MSH|^~\\&|A|B\r\nPID|1||123^^^X||DOE^JOHN\r\nOBX|1|ED|||" +
                             std::string(200, 'Q') + "\r\nNTE|1|\xC3\xA9t\xC3\xA9";
    for (const TextEncoding encoding : {TextEncoding::Windows1252, TextEncoding::Utf8}) {
        MessageView view = ViewOf(SplitMessageFile(base));
        view.SetEncoding(encoding);
        std::vector<EditRecord> records;
        // The stamp's size is that of base, the bytes the records are applied to.
        std::string file = FormatHeader({RecoveryForm::Edits, "/f", encoding, SaveAction::Write,
                                         FileStamp{base.size(), 1, 2, 3}});
        // The fixed seed makes the 400 steps repeat exactly on each run.
        std::mt19937 random(7);
        const std::vector<std::function<std::optional<TextChange>()>> edits = {
            [&] { return view.InsertText("x\xC3\xA9|"); },
            [&] { return view.SplitLine(); },
            [&] { return view.DeleteBackward(); },
            [&] { return view.DeleteForward(); },
            [&] {
                return view.ReplaceSelection({"two", "lines\rmore"});
            },
            [&] { return view.Undo(); },
            [&] { return view.Redo(); },
            [&] {
                const MessageView::Patch patches[] = {{0, 1, 2}, {5, 7, 0}};
                return view.ReplaceWithinLines(patches, "ZZ");
            },
        };
        for (int step = 0; step < 400; ++step) {
            const Offset end = view.TextEnd();
            // Both offsets are drawn from 0 to end; dividing the second by 8 keeps it within the
            // first eighth of the text.
            view.Select(static_cast<Offset>(random() % static_cast<unsigned>(end + 1)),
                        static_cast<Offset>(random() % static_cast<unsigned>(end + 1)) / 8);
            // The text size is captured before the edit changes the view and is passed to
            // RecordEdit along with the change.
            const std::uint64_t before = TextBytes(view);
            const std::optional<TextChange> change = edits[random() % edits.size()]();
            // An edit that reports no change adds no record.
            if (!change) continue;
            records.push_back(RecordEdit(view, *change, before));
            file += FormatEdit(records.back());
            // After each step, replaying all records on base must equal the view's saved bytes, so
            // a wrong record is caught at the step that made it.
            ASSERT_EQ(ApplyEdits(base, records), JoinForSave(view)) << "step " << step;
        }
        const std::optional<RecoveryContent> read = ParseRecovery(file);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->edits, records);
        EXPECT_EQ(ApplyEdits(base, read->edits), JoinForSave(view));
    }
}

TEST(RecoveryFile, AnEditCutShortIsLeftOutAndEncodingRecordsCount) {
    RecoveryHeader header{RecoveryForm::Edits, "/f", TextEncoding::Windows1252, SaveAction::Write,
                          FileStamp{3, 4, 5, 6}};
    const std::string first = FormatEdit({1, 0, "ab\nc"});
    const std::string last = FormatEdit({0, 2, "z"});
    // The encoding record switches the header's encoding from Windows1252 to Utf8, which every cut
    // below must still report.
    const std::string complete = FormatHeader(header) + first + FormatEncoding(TextEncoding::Utf8);
    // Each cut, from none of the last record to all but its final byte, still parses and keeps
    // only the first edit.
    for (std::size_t cut = 0; cut < last.size(); ++cut) {
        const std::optional<RecoveryContent> read = ParseRecovery(complete + last.substr(0, cut));
        ASSERT_TRUE(read) << cut;
        const std::vector<EditRecord> whole{EditRecord{1, 0, "ab\nc"}};
        EXPECT_EQ(read->edits, whole) << cut;
        EXPECT_EQ(read->header.encoding, TextEncoding::Utf8);
    }
    // The complete last record counts, giving two edits; the encoding record is not among them.
    EXPECT_EQ(ParseRecovery(complete + last)->edits.size(), 2U);
    // Unlike a cut record, a line that is no record at all makes the file unreadable.
    EXPECT_FALSE(ParseRecovery(complete + "junk\n"));
}

TEST(RecoveryFile, EditsThatDoNotFitTheTextAreRefused) {
    // The records apply in order, each to the result of the one before: "g" is added at 6, "a" is
    // removed, then "de" at 2 becomes "XY".
    EXPECT_EQ(ApplyEdits("abcdef", {{6, 0, "g"}, {0, 1, ""}, {2, 2, "XY"}}), "bcXYfg");
    // Offset 4 lies past the end of "abc", and 1 plus 3 runs past it, so both are refused.
    EXPECT_FALSE(ApplyEdits("abc", {{4, 0, "x"}}));
    EXPECT_FALSE(ApplyEdits("abc", {{1, 3, ""}}));
}

TEST(RecoveryFile, SaveTargetComesBackAsItWas) {
    for (const SaveAction action :
         {SaveAction::Write, SaveAction::ConfirmListing, SaveAction::AskForName,
          SaveAction::RefuseUnread, SaveAction::RefusePartial}) {
        // Only AskForName goes with an empty path.
        const std::string path = action == SaveAction::AskForName ? "" : "/data/f.hl7";
        const SaveTarget target = RestoreSaveTarget(action, path);
        EXPECT_EQ(target.Next(), action);
        EXPECT_EQ(target.Path(), path);
    }
}

}  // namespace
}  // namespace segvane::core
