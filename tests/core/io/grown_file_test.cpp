/*
 * Tests that bytes added to the end of a loaded file, taken in by AppendGrownFile, leave the view,
 * its encoding and the GrowPoint exactly as a fresh ReadMessageFile of the whole file would, and
 * that the returned TextChange adds up. A load must come first, because its result supplies the
 * GrowPoint that each append reads and advances. CompareWithDisk is checked against a DiskStamp
 * held from that load: it tells Same, Grew, Changed or Missing, and takes growth into the view
 * only when one is passed. Each test works on one file in a temporary folder of its own, rewritten
 * through Write.
 */
#include "io/grown_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io/message_file.h"
#include "io/message_file_io.h"
#include "text/message_view.h"

namespace segvane::core {
namespace {

// Copies every line so that two views can be compared with EXPECT_EQ.
std::vector<std::string> LinesOf(const MessageView& view) {
    std::vector<std::string> lines;
    for (Offset i = 0; i < view.LineCount(); ++i) lines.emplace_back(view.Line(i));
    return lines;
}

// A file of these bytes, in a folder of its own that goes with the test.
class GrownFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so the name must be a writable array.
        char name[] = "/tmp/segvane-grown-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        path_ = folder_ + "/messages.hl7";
    }
    // Removes the folder with everything in it, including a file renamed over the test file.
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // The default truncates, so the file holds just these bytes; std::ios::app instead adds them,
    // which is how a file grows on disk.
    void Write(std::string_view bytes, std::ios::openmode mode = std::ios::trunc) {
        std::ofstream out(path_, std::ios::binary | std::ios::out | mode);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Loads `before`, takes in `after` as grown bytes and checks the view and the change record
    // against a fresh load of both.
    void CheckGrowth(const std::string& before, const std::string& after) {
        Write(before);
        MessageView view;
        Result<Loaded> loaded = ReadMessageFile(path_, view);
        ASSERT_TRUE(loaded.ok());
        // A copy, which AppendGrownFile advances; it is then compared with the grow point of a
        // fresh load.
        GrowPoint point = loaded->grow;
        // Kept to check that the lines before the change record's first line stay as they were.
        const std::vector<std::string> old = LinesOf(view);
        const std::optional<TextChange> change = AppendGrownFile(view, point, after);
        view.Check();
        MessageView fresh;
        Write(before + after);
        const Result<Loaded> whole = ReadMessageFile(path_, fresh);
        ASSERT_TRUE(whole.ok());
        EXPECT_EQ(LinesOf(view), LinesOf(fresh));
        EXPECT_EQ(view.Encoding(), fresh.Encoding());
        // For "whole segments" this is 17 + 17 = 34 bytes.
        EXPECT_EQ(point.bytes, before.size() + after.size());
        EXPECT_EQ(point.openLine, whole->grow.openLine);
        EXPECT_EQ(point.pieceLength, whole->grow.pieceLength);
        // Empty growth gives no change record, and any other growth gives one.
        ASSERT_EQ(change.has_value(), !after.empty());
        if (!change) return;
        // The lines before the change are the old ones, and the record adds up.
        for (Offset i = 0; i < change->firstLine; ++i) {
            EXPECT_EQ(view.Line(i), old[static_cast<std::size_t>(i)]);
        }
        // The removed lines run to the old end, the added ones to the new end, and the inserted
        // text to the new text end.
        EXPECT_EQ(change->firstLine + change->linesRemoved, static_cast<Offset>(old.size()));
        EXPECT_EQ(change->firstLine + change->linesAdded, view.LineCount());
        EXPECT_EQ(change->from + change->inserted, view.TextEnd());
    }

    std::string folder_;
    std::string path_;
};

TEST_F(GrownFileTest, GrowsExactlyAsAFreshLoadOfTheLongerFile) {
    // A 20000-byte line ended only by CR, which that case follows with a 9000-byte segment.
    const std::string bigCrOnly = std::string(20000, 'x') + "\rPID|1\r";
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    // Each case cuts one file into a loaded part and an appended part; in the CR LF case the LF
    // that arrives must join the CR before it, as in a fresh load.
    const std::vector<Case> cases = {
        {"whole segments", "MSH|^~\\&|A\rPID|1\r", "MSH|^~\\&|B\rPID|2\r"},
        {"CR LF split across the boundary", "MSH|^~\\&|A\r\nPID|1\r", "\nMSH|^~\\&|B\r\n"},
        {"last line without terminator", "MSH|^~\\&|A\rPID|1", "|x\rOBX|1\r"},
        {"terminator arrives alone", "MSH|^~\\&|A\rPID|1", "\r"},
        {"few bytes after a terminator", "MSH|^~\\&|A\rPI", "D|1\rEVN\r"},
        {"LF file gains a CR LF pair", "MSH|a\nPID|b\n", "OBX|c\r\nNTE|d\r\n"},
        {"empty file grows", "", "MSH|^~\\&|A\rPID|1\r"},
        {"nothing new", "MSH|^~\\&|A\r", ""},
        {"long CR-only run crosses pieces", bigCrOnly, "EVN|" + std::string(9000, 'y') + "\r"},
        {"becomes UTF-8", "MSH|^~\\&|A\r", "PID|J\xC3\xBCrgen\r"},
        {"stops being UTF-8", "MSH|^~\\&|A\rPID|J\xC3\xBCrgen\r", "NTE|\xFC\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckGrowth(c.before, c.after);
    }
}

// Every split of a file, taken in as two or three pieces, ends as a fresh load of all of it.
TEST_F(GrownFileTest, EverySplitOfAFileEndsAsAFreshLoad) {
    // Mixes CR, LF, CR LF, LF CR, an empty line, a two-byte UTF-8 letter and an unterminated last
    // line, so each kind of boundary falls at some cut.
    const std::string file = "MSH|^~\\&|A\r\nPID|1\rOBX|2\n\rNTE\r\n\nZ|\xC3\xA9\rEND";
    const std::vector<std::string> expected = SplitMessageFile(file);
    for (std::size_t cut = 0; cut <= file.size(); ++cut) {
        // Every third second cut; second equal to cut gives an empty middle piece, and second at
        // the end an empty last piece.
        for (std::size_t second = cut; second <= file.size(); second += 3) {
            SCOPED_TRACE(testing::Message() << "cuts at " << cut << " and " << second);
            Write(file.substr(0, cut));
            MessageView view;
            Result<Loaded> loaded = ReadMessageFile(path_, view);
            ASSERT_TRUE(loaded.ok());
            GrowPoint point = loaded->grow;
            AppendGrownFile(view, point, std::string_view(file).substr(cut, second - cut));
            AppendGrownFile(view, point, std::string_view(file).substr(second));
            view.Check();
            EXPECT_EQ(LinesOf(view), expected);
        }
    }
}

TEST_F(GrownFileTest, SelectionStaysWhereItWas) {
    Write("MSH|^~\\&|A\rPID|1\rPID|2\r");
    MessageView view;
    Result<Loaded> loaded = ReadMessageFile(path_, view);
    ASSERT_TRUE(loaded.ok());
    // Start 3 and length 4 lie in the first line, away from the appended end.
    view.SetSelStart(3);
    view.SetSelLength(4);
    AppendGrownFile(view, loaded->grow, "OBX|1\r");
    EXPECT_EQ(view.SelStart(), 3);
    EXPECT_EQ(view.SelLength(), 4);
}

TEST_F(GrownFileTest, ComparingWithTheDiskTellsWhatBecameOfTheFile) {
    Write("MSH|^~\\&|A\rPID|1\r");
    MessageView view;
    Result<Loaded> loaded = ReadMessageFile(path_, view);
    ASSERT_TRUE(loaded.ok());
    // Stays the stamp of the 17-byte first load for the whole test.
    const std::optional<DiskStamp> held = StampOf(path_);
    ASSERT_TRUE(held);
    // A reference, so that the point advanced by CompareWithDisk is seen by the later calls.
    GrowPoint& point = loaded->grow;
    EXPECT_EQ(CompareWithDisk(path_, *held, point).change, DiskChange::Same);

    Write("OBX|1\r", std::ios::app);
    // Told, then taken in from the same open file.
    DiskState grew = CompareWithDisk(path_, *held, point);
    EXPECT_EQ(grew.change, DiskChange::Grew);
    EXPECT_FALSE(grew.taken);
    EXPECT_EQ(view.LineCount(), 2);
    // With a view the growth is taken in: 17 + 6 bytes give the 23 checked below.
    grew = CompareWithDisk(path_, *held, point, &view);
    EXPECT_EQ(grew.change, DiskChange::Grew);
    ASSERT_TRUE(grew.taken);
    EXPECT_EQ(grew.taken->linesAdded - grew.taken->linesRemoved, 1);
    EXPECT_EQ(LinesOf(view).back(), "OBX|1\r");
    ASSERT_TRUE(grew.stamp);
    EXPECT_EQ(grew.stamp->size, 23u);
    EXPECT_EQ(point.bytes, 23u);

    // The held bytes themselves changed: not a growth, even though the file is longer.
    Write("MSH|^~\\&|B\rPID|1\rOBX|1\rNTE|1\r");
    // Longer than the held 17 bytes, but those bytes differ, so not a growth.
    EXPECT_EQ(CompareWithDisk(path_, *held, point).change, DiskChange::Changed);
    Write("MSH|\r");
    EXPECT_EQ(CompareWithDisk(path_, *held, point).change, DiskChange::Changed);

    // Another file put in its place (a new inode), even with the same bytes and more.
    const std::string other = folder_ + "/other.hl7";
    std::ofstream(other, std::ios::binary) << "MSH|^~\\&|A\rPID|1\rOBX|1\rNTE|1\r";
    std::filesystem::rename(other, path_);
    EXPECT_EQ(CompareWithDisk(path_, *held, point).change, DiskChange::Changed);

    std::filesystem::remove(path_);
    // A removed file is Missing and has no stamp.
    EXPECT_EQ(CompareWithDisk(path_, *held, point).change, DiskChange::Missing);
    EXPECT_FALSE(StampOf(path_));
}

}  // namespace
}  // namespace segvane::core
