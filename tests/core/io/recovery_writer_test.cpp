/*
 * Exercises RecoveryWriter on a real temporary folder. Replace writes a whole file from pieces,
 * Append adds to it and Remove deletes it, each returning 0 or an errno value. A FaultyFileSystem
 * around the system one fails each call of a replace in turn, to show the last good file survives.
 * StampFile is checked to tell a changed file from an unchanged one.
 */
#include "io/recovery_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "faulty_file_system.h"
#include "io/recovery_file.h"

namespace segvane::core {
namespace {

namespace fs = std::filesystem;

class RecoveryWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep separate runs and tests in their own folders, and
        // remove_all clears anything an earlier run left.
        dir_ = fs::temp_directory_path() /
               ("recovery_writer_" + std::to_string(::getpid()) +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "w.recovery").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Read() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(RecoveryWriterTest, ReplacesAppendsAndRemovesAPrivateFile) {
    RecoveryWriter writer(path_);
    const std::string_view pieces[] = {"head\n", std::string_view("a\0b", 3)};
    ASSERT_EQ(writer.Replace(pieces), 0);
    EXPECT_EQ(Read(), std::string("head\na\0b", 8));
    // Only owner read and write remain, whatever the umask allows.
    EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(writer.Append("more"), 0);
    ASSERT_EQ(writer.Append("!"), 0);
    EXPECT_EQ(Read(), std::string("head\na\0bmore!", 13));
    const std::string_view again[] = {"new"};
    ASSERT_EQ(writer.Replace(again), 0);
    ASSERT_EQ(writer.Append("+"), 0);
    EXPECT_EQ(Read(), "new+");
    // Replace leaves no temporary file beside the recovery file.
    EXPECT_EQ(Entries(), std::vector<std::string>{"w.recovery"});
    ASSERT_EQ(writer.Remove(), 0);
    EXPECT_FALSE(fs::exists(path_));
    // Removing a file that is already gone still returns 0.
    EXPECT_EQ(writer.Remove(), 0);
}

// A full disk or a failure at any step of a replace leaves the last good file whole and nothing
// beside it.
TEST_F(RecoveryWriterTest, AFailedReplaceKeepsTheLastGoodFile) {
    FaultyFileSystem faulty(SystemFileSystem());
    RecoveryWriter writer(path_, faulty);
    const std::string_view good[] = {"good"};
    ASSERT_EQ(writer.Replace(good), 0);
    // Calls counts every call so far, so the difference across one clean Replace of next gives the
    // number of calls a replace makes.
    const int clean = faulty.Calls();
    const std::string_view next[] = {"next", "!"};
    ASSERT_EQ(writer.Replace(next), 0);
    const int calls = faulty.Calls() - clean;
    for (int fail = 0; fail < calls; ++fail) {
        ASSERT_EQ(writer.Replace(good), 0);
        // Each round restores the good file, then makes the call at position fail within the next
        // replace report ENOSPC, as a full disk would.
        faulty.failCall = faulty.Calls() + fail;
        faulty.failError = ENOSPC;
        const int error = writer.Replace(next);
        faulty.failCall.reset();
        if (error == 0) continue;  // a failed removal of a leftover that was not there
        EXPECT_EQ(error, ENOSPC) << fail;
        // Syncing the folder comes after the rename: the new file may stand already.
        const std::string now = Read();
        EXPECT_TRUE(now == "good" || now == "next!") << fail;
        EXPECT_EQ(Entries(), std::vector<std::string>{"w.recovery"}) << fail;
    }
}

TEST_F(RecoveryWriterTest, StampTellsAChangedFile) {
    std::ofstream(path_, std::ios::binary) << "abc";
    FileStamp first;
    ASSERT_EQ(StampFile(path_, first), 0);
    EXPECT_EQ(first.size, 3U);
    FileStamp same;
    ASSERT_EQ(StampFile(path_, same), 0);
    EXPECT_EQ(first, same);
    std::ofstream(path_, std::ios::binary | std::ios::app) << "d";
    FileStamp changed;
    ASSERT_EQ(StampFile(path_, changed), 0);
    // Appending one byte changes the size from 3 to 4, so the stamps differ even when file times
    // are coarse.
    EXPECT_NE(first, changed);
    // A missing file gives ENOENT.
    EXPECT_EQ(StampFile((dir_ / "none").string(), changed), ENOENT);
}

}  // namespace
}  // namespace segvane::core
