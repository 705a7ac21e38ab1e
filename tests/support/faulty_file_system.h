#pragma once

// Stands between the loader or the writer and a file system (the real one or a MemoryFileSystem)
// and makes its calls go wrong: a failure at a given call, a crash from a given call on, reads cut
// short to given sizes, a read error after a given number of bytes, or any call refused by rule.
// Calls are numbered from 0 in the order they are made, so a test can count the calls of a clean
// run and then fail or crash each one in turn.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_system.h"

namespace segvane::core {

class FaultyFileSystem final : public FileSystem {
public:
    explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

    std::optional<int> failCall;  // this call does nothing and fails with failError
    int failError = EIO;
    // From this call on nothing happens any more and every call fails, as when the system went
    // down (then MemoryFileSystem::Crash gives what the disk holds).
    std::optional<int> crashCall;
    // Each read gives at most the next of these sizes, in turn (0 stands for 1).
    std::vector<std::size_t> readSizes;
    // Reads fail with EIO once this many bytes have been read in all, unless the file ends there.
    std::optional<std::uint64_t> readErrorAfter;
    // Status tells this size instead of the file's, as for a file that changes after it was looked
    // at.
    std::optional<std::uint64_t> reportedSize;
    // Called before every call with its name and path (empty for a call on a handle): an errno
    // value fails the call, 0 lets it through.
    std::function<int(std::string_view call, const std::string& path)> refuse;

    int Calls() const { return calls_; }
    bool Crashed() const { return crashed_; }

    int ResolveLinks(const std::string& path, std::string& resolved) override {
        return Through("ResolveLinks", path, [&] { return inner_.ResolveLinks(path, resolved); });
    }
    int Status(const std::string& path, FileStatus& status) override {
        const int error = Through("Status", path, [&] { return inner_.Status(path, status); });
        if (error == 0 && reportedSize) status.size = *reportedSize;
        return error;
    }
    int OpenForReading(const std::string& path, Handle& handle) override {
        return Through("OpenForReading", path, [&] { return inner_.OpenForReading(path, handle); });
    }
    int Read(Handle handle, char* into, std::size_t size, std::size_t& read) override {
        if (const int error = Enter("Read")) return error;
        if (!readSizes.empty()) {
            size = std::min(size, std::max<std::size_t>(1, readSizes[reads_++ % readSizes.size()]));
        }
        if (readErrorAfter) size = std::min<std::uint64_t>(size, *readErrorAfter - bytesRead_);
        // At the limit the read fails, unless the file ends there anyway.
        const bool atLimit = size == 0;
        const int error = inner_.Read(handle, into, atLimit ? 1 : size, read);
        if (atLimit && read > 0) return EIO;
        bytesRead_ += read;
        return error;
    }
    int OpenForWriting(const std::string& path, Handle& handle) override {
        return Through("OpenForWriting", path, [&] { return inner_.OpenForWriting(path, handle); });
    }
    int CreateNew(const std::string& path, std::uint32_t permissions, Handle& handle) override {
        return Through("CreateNew", path,
                       [&] { return inner_.CreateNew(path, permissions, handle); });
    }
    int Write(Handle handle, std::string_view bytes) override {
        return Through("Write", {}, [&] { return inner_.Write(handle, bytes); });
    }
    int Truncate(Handle handle, std::uint64_t size) override {
        return Through("Truncate", {}, [&] { return inner_.Truncate(handle, size); });
    }
    int SetOwner(Handle handle, std::uint32_t owner, std::uint32_t group) override {
        return Through("SetOwner", {}, [&] { return inner_.SetOwner(handle, owner, group); });
    }
    int SetPermissions(Handle handle, std::uint32_t permissions) override {
        return Through("SetPermissions", {},
                       [&] { return inner_.SetPermissions(handle, permissions); });
    }
    int Sync(Handle handle) override {
        return Through("Sync", {}, [&] { return inner_.Sync(handle); });
    }
    int Close(Handle handle) override {
        // A failed close still lets the handle go, as the system does.
        const int error = Enter("Close");
        if (crashed_) return error;
        const int closed = inner_.Close(handle);
        return error != 0 ? error : closed;
    }
    int Rename(const std::string& from, const std::string& to) override {
        return Through("Rename", to, [&] { return inner_.Rename(from, to); });
    }
    int Remove(const std::string& path) override {
        return Through("Remove", path, [&] { return inner_.Remove(path); });
    }
    int MakeFolder(const std::string& path) override {
        return Through("MakeFolder", path, [&] { return inner_.MakeFolder(path); });
    }
    int SyncFolder(const std::string& path) override {
        return Through("SyncFolder", path, [&] { return inner_.SyncFolder(path); });
    }

    int ListFolder(const std::string& path, std::vector<std::string>& names) override {
        return Through("ListFolder", path, [&] { return inner_.ListFolder(path, names); });
    }

private:
    template <typename Call>
    int Through(std::string_view name, const std::string& path, Call&& call) {
        const int error = Enter(name, path);
        return error != 0 ? error : call();
    }
    int Enter(std::string_view call, const std::string& path = {}) {
        const int number = calls_++;
        // The rule sees the call first, so it may also set the crash to strike right there.
        const int refused = refuse && !crashed_ ? refuse(call, path) : 0;
        if (crashed_ || (crashCall && number >= *crashCall)) {
            crashed_ = true;
            return EIO;
        }
        if (failCall && number == *failCall) return failError;
        return refused;
    }

    FileSystem& inner_;
    int calls_ = 0;
    bool crashed_ = false;
    std::size_t reads_ = 0;
    std::uint64_t bytesRead_ = 0;
};

}  // namespace segvane::core
