// Saving a message file so that the old bytes survive any failure and a crash of the system.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "file_errors.h"
#include "io/message_file_io.h"
#include "message_stream.h"
#include "save_names.h"

namespace segvane::core {
namespace {

namespace fs = std::filesystem;  // path arithmetic only: every call goes through FileSystem
using Handle = FileSystem::Handle;

constexpr std::uint32_t kAnyWrite = 0222;
// A file that a save creates gets the permissions any new file gets; the new bytes meant to
// replace a file, and a copy of its old bytes, start readable only by the user.
constexpr std::uint32_t kNewFilePermissions = 0666;
constexpr std::uint32_t kPrivatePermissions = 0600;
constexpr std::size_t kCopyChunkBytes = 1 << 20;

using save_names::CacheFolder;
using save_names::FolderOf;
using save_names::NameOf;

// A file the save writes: closed when the save ends, also by an exception, and removed then
// unless kept.
class WrittenFile {
public:
    WrittenFile(FileSystem& files, std::string path, Handle handle)
        : files_(files), path_(std::move(path)), handle_(handle) {}
    ~WrittenFile() { Discard(); }
    WrittenFile(const WrittenFile&) = delete;
    WrittenFile& operator=(const WrittenFile&) = delete;

    Handle handle() const { return handle_; }
    const std::string& path() const { return path_; }
    int Close() {
        open_ = false;
        return files_.Close(handle_);
    }
    void Keep() { kept_ = true; }
    // Closed and removed now, unless kept.
    void Discard() {
        if (open_) Close();
        if (!kept_) files_.Remove(path_);
        kept_ = true;
    }

private:
    FileSystem& files_;
    std::string path_;
    Handle handle_;
    bool open_ = true;
    bool kept_ = false;
};

class Save {
public:
    Save(FileSystem& files, const std::string& path, const MessageView& view)
        : files_(files), path_(path), view_(view) {}

    Result<Saved> Run() {
        if (path_.empty()) return Error{ErrorCode::NoFileName, Operation::Save, path_, {}, 0};
        if (const int error = files_.ResolveLinks(path_, target_)) return Fail(error);
        if (const int error = files_.Status(target_, status_)) return Fail(error);
        if (status_.kind == FileStatus::Kind::Missing) return Replace();
        if (std::optional<Error> why = NotARegularFile(status_, Operation::Save, path_)) {
            return *why;
        }
        // Replacing the file by a new one would get round its being read-only. A file that grants
        // nobody write permission is left alone even where the system would let this user write
        // it (root); otherwise ask the system, without changing the file.
        if ((status_.permissions & kAnyWrite) == 0)
            return Error{ErrorCode::ReadOnly, Operation::Save, path_, {}, 0};
        Handle probe = -1;
        if (const int error = files_.OpenForWriting(target_, probe)) return Fail(error);
        files_.Close(probe);
        // A new file would take only one of the file's names.
        if (status_.links > 1) return InPlace(FolderOf(target_));
        return Replace();
    }

private:
    Error Fail(int error) const { return SystemError(error, Operation::Save, path_); }

    // The new bytes in a new file beside the target, which then takes the target's name.
    Result<Saved> Replace() {
        const bool exists = status_.kind != FileStatus::Kind::Missing;
        Handle handle = -1;
        std::string created;
        if (const int error =
                CreateUnique(FolderOf(target_), save_names::TemporaryPrefix(NameOf(target_)),
                             std::string(save_names::kTemporarySuffix),
                             exists ? kPrivatePermissions : kNewFilePermissions, created, handle)) {
            // A file the user may write in a folder the user may not write to.
            if (exists && (error == EACCES || error == EPERM)) return InPlace(CacheFolder(), true);
            return Fail(error);
        }
        WrittenFile temporary(files_, created, handle);
        if (exists) {
            // Only root can give a file to another user; anyone else writes into the file itself.
            if (files_.SetOwner(handle, status_.owner, status_.group) != 0) {
                temporary.Discard();
                return InPlace(FolderOf(target_));
            }
            if (const int error = files_.SetPermissions(handle, status_.permissions)) {
                return Fail(error);
            }
        }
        std::uint64_t written = 0;
        if (const int error = WriteView(handle, written)) return Fail(error);
        if (const int error = files_.Sync(handle)) return Fail(error);
        if (const int error = temporary.Close()) return Fail(error);
        if (const int error = files_.Rename(temporary.path(), target_)) return Fail(error);
        temporary.Keep();
        // Until the folder is synced, a crash may still bring back the old file, whole.
        if (const int error = files_.SyncFolder(FolderOf(target_))) {
            return Saved{SystemError(error, Operation::SyncFolder, path_)};
        }
        return Saved{};
    }

    // The new bytes written into the target itself, after a synced copy of its old bytes in
    // backupFolder (created first when it is the cache folder).
    Result<Saved> InPlace(const std::string& backupFolder, bool createFolder = false) {
        if (backupFolder.empty()) {
            return Error{ErrorCode::NoBackupFolder, Operation::Save, path_, {}, 0};
        }
        if (createFolder) {
            if (const int error = MakeFolders(backupFolder)) return Fail(error);
        }
        Handle handle = -1;
        std::string created;
        if (const int error = CreateUnique(backupFolder, save_names::BackupPrefix(NameOf(target_)),
                                           "", kPrivatePermissions, created, handle)) {
            return Fail(error);
        }
        WrittenFile backup(files_, created, handle);
        if (const int error = CopyTargetTo(handle)) return Fail(error);
        if (const int error = files_.Sync(handle)) return Fail(error);
        if (const int error = backup.Close()) return Fail(error);
        // The copy is whole: a record beside it names the file it belongs to, so that a copy an
        // interrupted save left in the cache folder is found when that file is opened again.
        const std::string recordPath = created + std::string(save_names::kRecordSuffix);
        Handle recordHandle = -1;
        if (const int error = files_.CreateNew(recordPath, kPrivatePermissions, recordHandle)) {
            return Fail(error);
        }
        WrittenFile record(files_, recordPath, recordHandle);
        const std::string origin = fs::absolute(fs::path(target_)).lexically_normal().string();
        if (const int error = files_.Write(recordHandle, origin)) return Fail(error);
        if (const int error = files_.Sync(recordHandle)) return Fail(error);
        if (const int error = record.Close()) return Fail(error);
        if (const int error = files_.SyncFolder(backupFolder)) return Fail(error);

        Handle opened = -1;
        if (const int error = files_.OpenForWriting(target_, opened)) return Fail(error);
        WrittenFile target(files_, target_, opened);
        target.Keep();
        // From here on the file changes; its old bytes live on in the copy.
        backup.Keep();
        record.Keep();
        const auto failKeepingCopy = [&](int error) {
            Error failure = Fail(error);
            failure.backupPath = created;
            return failure;
        };
        std::uint64_t written = 0;
        int error = WriteView(opened, written);
        if (error == 0) error = files_.Truncate(opened, written);
        if (error == 0) error = files_.Sync(opened);
        if (const int closeError = target.Close(); error == 0) error = closeError;
        if (error != 0) return failKeepingCopy(error);
        // The save is done: a copy that cannot be removed only takes room. Synced, its removal
        // holds through a crash too. The record goes last: until then it still leads to the copy.
        if (files_.Remove(created) == 0) {
            files_.Remove(recordPath);
            files_.SyncFolder(backupFolder);
        }
        return Saved{};
    }

    // Creates a new file named prefix, a random tag, suffix in folder, never taking an existing
    // name.
    int CreateUnique(const std::string& folder, const std::string& prefix,
                     const std::string& suffix, std::uint32_t permissions, std::string& created,
                     Handle& handle) {
        std::random_device seed;
        std::mt19937_64 random(seed());
        int error = EEXIST;
        for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
            char tag[16];
            static_assert(save_names::kTagDigits == 12);
            std::snprintf(tag, sizeof tag, "%012llx",
                          static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
            created = (fs::path(folder) / (prefix + tag + suffix)).string();
            error = files_.CreateNew(created, permissions, handle);
        }
        return error;
    }

    // The folder and its parent, where missing, each made durable in its parent.
    int MakeFolders(const std::string& folder) {
        for (const std::string& path : {FolderOf(folder), folder}) {
            const int error = files_.MakeFolder(path);
            if (error == EEXIST) continue;
            if (error == 0) {
                if (const int syncError = files_.SyncFolder(FolderOf(path))) return syncError;
                continue;
            }
            return error;
        }
        return 0;
    }

    int WriteView(Handle handle, std::uint64_t& written) {
        return WriteMessage(view_, [this, handle, &written](std::string_view block) {
            written += block.size();
            return files_.Write(handle, block);
        });
    }

    int CopyTargetTo(Handle copy) {
        Handle opened = -1;
        if (const int error = files_.OpenForReading(target_, opened)) return error;
        const ReadHandle source(files_, opened);
        // One more byte than the file had, so a small file takes one read and the end.
        std::string chunk(std::min<std::uint64_t>(kCopyChunkBytes, status_.size + 1), '\0');
        for (;;) {
            std::size_t read = 0;
            if (const int error = files_.Read(source.get(), chunk.data(), chunk.size(), read)) {
                return error;
            }
            if (read == 0) return 0;
            if (const int error = files_.Write(copy, std::string_view(chunk.data(), read))) {
                return error;
            }
        }
    }

    FileSystem& files_;
    const std::string& path_;
    const MessageView& view_;
    std::string target_;
    FileStatus status_;
};

}  // namespace

Result<Saved> WriteMessageFile(const std::string& path, const MessageView& view,
                               FileSystem& files) {
    return Save(files, path, view).Run();
}

}  // namespace segvane::core
