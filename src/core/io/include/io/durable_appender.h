#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/append_files.h"

namespace segvane::core {

// Appends received messages to a file so that the file holds whole messages only and a message
// committed is on disk. Messages are staged, then committed together: one write and one sync of
// the file. Then a side record (PATH.acked) takes the file's size and the system's boot id,
// without a sync of its own, so that a commit waits for one sync only: until the system writes
// the record out, it may lag behind the file on disk (it is synced at open and close). A commit
// that fails is undone (the file is cut back to its size before it). Opening a file that is
// longer than its record (a crash between write and commit) moves the tail to PATH.partial.
// When the system has started anew since the record was written (or does not tell its runs
// apart), the record may have lagged behind committed messages, so the messages past it are
// kept and only a last one cut short (no line end at the file's end) is moved; a cut that falls
// just after a segment's end passes for a whole message then.
// Before each commit it checks that the path still names the file it holds; when another program
// has replaced or removed it, it opens the path anew and appends there. A path that names no
// regular file (a device, a pipe) is only written to: it has no size to record, sync or cut.
class DurableAppender {
public:
    // The permissions of a file it makes, less the umask: as any program's output, or private
    // to the user (0600) for files the program keeps for itself.
    static constexpr std::uint32_t kOutputPermissions = 0666;
    static constexpr std::uint32_t kPrivatePermissions = 0600;

    // sync false leaves the syncs out: a commit then only hands the bytes to the system.
    DurableAppender(AppendFiles& files, std::string path, bool sync,
                    std::uint32_t permissions = kOutputPermissions);
    ~DurableAppender();
    DurableAppender(const DurableAppender&) = delete;
    DurableAppender& operator=(const DurableAppender&) = delete;

    // 0 or the errno value of the failure. What it had to do to the file is added to notes.
    int Open(std::vector<std::string>& notes);
    // The message, written as AppendMessage writes it, waits for the next commit.
    void Stage(std::string_view message);
    bool HasStaged() const { return !staged_.empty(); }
    // Writes the staged messages and makes them durable: 0, or the errno value of the failure,
    // and then none of them is in the file. Either way nothing stays staged.
    int Commit(std::vector<std::string>& notes);

    const std::string& path() const { return path_; }
    // The file's size after the last commit.
    std::uint64_t CommittedSize() const { return committed_; }

private:
    // What PATH.acked says: the size, and whether this run of the system wrote it.
    struct RecordFields {
        std::uint64_t size = 0;
        bool thisBoot = false;
    };

    int OpenFile();
    int ReadEnd();
    int Recover(std::vector<std::string>& notes);
    int ReadRecord(RecordFields& record, std::vector<std::string>& notes);
    int WholeMessagesEnd(std::uint64_t from, std::uint64_t size, std::uint64_t& end);
    int MoveTailAside(std::uint64_t from, std::uint64_t size, std::vector<std::string>& notes);
    int Record(std::uint64_t size, bool sync);
    int FollowReplacement(std::vector<std::string>& notes);
    int TryCommit();

    AppendFiles& files_;
    std::string path_;
    bool sync_;
    std::uint32_t permissions_;
    AppendFiles::Handle file_ = -1;
    AppendFiles::Handle record_ = -1;
    FileIdentity identity_;
    std::string bootId_;
    std::uint64_t committed_ = 0;
    bool lineOpen_ = false;    // the file ends inside a line
    bool cutPending_ = false;  // a failed commit could not be cut back yet
    std::string staged_;
};

}  // namespace segvane::core
