// Finding, restoring and removing what an interrupted save left behind.
#include "io/save_leftovers.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string_view>

#include "file_errors.h"
#include "save_names.h"

namespace segvane::core {
namespace {

namespace fs = std::filesystem;  // path arithmetic only: every call goes through FileSystem
using Handle = FileSystem::Handle;

// A record larger than this is treated as not naming the file.
constexpr std::size_t kRecordLimit = 64 * 1024;
constexpr std::size_t kCopyChunkBytes = 1 << 20;
// Used only when restoring recreates the file; the umask still applies.
constexpr std::uint32_t kNewFilePermissions = 0666;

std::string RecordOf(const std::string& backup) {
    return backup + std::string(save_names::kRecordSuffix);
}

// Whether the record at path names file (as WriteMessageFile writes it: absolute, normal).
bool RecordNames(FileSystem& files, const std::string& path, const std::string& file) {
    Handle handle = -1;
    if (files.OpenForReading(path, handle) != 0) return false;
    const ReadHandle record(files, handle);
    std::string text;
    char chunk[4096];
    for (;;) {
        std::size_t read = 0;
        if (files.Read(record.get(), chunk, sizeof chunk, read) != 0) return false;
        if (read == 0) break;
        text.append(chunk, read);
        if (text.size() > kRecordLimit) return false;
    }
    return text == file;
}

// The leftovers of file in folder. byName: the folder is the file's own, where the names alone
// tell whose they are; elsewhere (the cache folder) only a record naming the file does.
void Collect(FileSystem& files, const std::string& folder, const std::string& file, bool byName,
             SaveLeftovers& found) {
    std::vector<std::string> names;
    if (files.ListFolder(folder, names) != 0) return;
    // Sorted so that has() can use binary_search; an unlistable folder yields nothing.
    std::sort(names.begin(), names.end());
    const std::string name = save_names::NameOf(file);
    const std::string backupPrefix = save_names::BackupPrefix(name);
    const auto in = [&folder](const std::string& entry) {
        return (fs::path(folder) / entry).string();
    };
    const auto has = [&names](const std::string& entry) {
        return std::binary_search(names.begin(), names.end(), entry);
    };
    for (const std::string& entry : names) {
        // Temporary files are claimed only in the file's own folder, where the name alone
        // identifies them.
        if (byName && save_names::IsTagged(entry, save_names::TemporaryPrefix(name),
                                           save_names::kTemporarySuffix)) {
            found.unfinished.push_back(in(entry));
        } else if (save_names::IsTagged(entry, backupPrefix, "")) {
            const bool recorded =
                has(RecordOf(entry)) && RecordNames(files, in(RecordOf(entry)), file);
            // A backup with a record naming the file is restorable. In the own folder a backup
            // without one is unfinished, with any record beside it; in the cache folder it belongs
            // to another file and is left alone.
            if (recorded) {
                found.backups.push_back(in(entry));
            } else if (byName) {
                found.unfinished.push_back(in(entry));
                if (has(RecordOf(entry))) found.unfinished.push_back(in(RecordOf(entry)));
            }
        } else if (save_names::IsTagged(entry, backupPrefix, save_names::kRecordSuffix)) {
            // A record without its copy: the copy was removed after a save, the record not yet.
            const std::string copy =
                entry.substr(0, entry.size() - save_names::kRecordSuffix.size());
            if (!has(copy) && (byName || RecordNames(files, in(entry), file))) {
                found.unfinished.push_back(in(entry));
            }
        }
    }
}

// written counts the bytes copied so the caller can cut the target to that length.
int CopyInto(FileSystem& files, const std::string& from, Handle to, std::uint64_t& written) {
    Handle handle = -1;
    if (const int error = files.OpenForReading(from, handle)) return error;
    const ReadHandle source(files, handle);
    std::string chunk(kCopyChunkBytes, '\0');
    for (;;) {
        std::size_t read = 0;
        if (const int error = files.Read(source.get(), chunk.data(), chunk.size(), read)) {
            return error;
        }
        if (read == 0) return 0;
        if (const int error = files.Write(to, std::string_view(chunk.data(), read))) return error;
        written += read;
    }
}

}  // namespace

SaveLeftovers FindSaveLeftovers(const std::string& path, FileSystem& files) {
    SaveLeftovers found;
    std::string resolved;
    if (files.ResolveLinks(path, resolved) != 0) resolved = path;
    // Links are resolved so leftovers next to the target are found, falling back to path as given;
    // the absolute, normal form matches what records hold.
    found.file = fs::absolute(fs::path(resolved)).lexically_normal().string();
    const std::string folder = save_names::FolderOf(found.file);
    Collect(files, folder, found.file, true, found);
    const std::string cache = save_names::CacheFolder();
    // The cache folder is skipped when unset or, compared lexically, the same as the file's
    // folder.
    if (!cache.empty() && fs::path(cache).lexically_normal() != fs::path(folder)) {
        Collect(files, cache, found.file, false, found);
    }
    return found;
}

std::optional<Error> RestoreSaveBackup(const SaveLeftovers& leftovers, const std::string& backup,
                                       FileSystem& files) {
    const auto fail = [&](int error) {
        return SystemError(error, Operation::Save, leftovers.file);
    };
    Handle handle = -1;
    // The backup is written into the existing file rather than renamed over it, so the file itself
    // stays the same one.
    int error = files.OpenForWriting(leftovers.file, handle);
    const bool create = error == ENOENT;  // the file was removed since
    if (create) error = files.CreateNew(leftovers.file, kNewFilePermissions, handle);
    if (error != 0) return fail(error);
    std::uint64_t written = 0;
    error = CopyInto(files, backup, handle, written);
    // Truncating to the bytes copied drops whatever was past the backup's length.
    if (error == 0) error = files.Truncate(handle, written);
    if (error == 0) error = files.Sync(handle);
    // Close always runs; its error counts only when nothing failed before.
    if (const int closeError = files.Close(handle); error == 0) error = closeError;
    if (error == 0 && create) error = files.SyncFolder(save_names::FolderOf(leftovers.file));
    if (error != 0) return fail(error);
    // The file holds the old bytes again: the copy is no longer needed.
    SaveLeftovers done;
    done.file = leftovers.file;
    done.backups.push_back(backup);
    return RemoveSaveLeftovers(done, files);
}

// Tries every path: missing files are ignored, and the first other error is returned only after
// all removals and folder syncs, whose own errors are ignored.
std::optional<Error> RemoveSaveLeftovers(const SaveLeftovers& leftovers, FileSystem& files) {
    std::vector<std::string> paths;
    for (const std::string& backup : leftovers.backups) {
        paths.push_back(backup);
        paths.push_back(RecordOf(backup));  // after its copy, as a save removes them
    }
    paths.insert(paths.end(), leftovers.unfinished.begin(), leftovers.unfinished.end());
    std::optional<Error> first;
    std::set<std::string> folders;
    for (const std::string& path : paths) {
        if (const int error = files.Remove(path); error != 0 && error != ENOENT && !first) {
            first = SystemError(error, Operation::None, path);
        }
        folders.insert(save_names::FolderOf(path));
    }
    for (const std::string& folder : folders) files.SyncFolder(folder);
    return first;
}

}  // namespace segvane::core
