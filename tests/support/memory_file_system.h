/*
 * Keeps two maps of names over shared nodes: names_ is what calls see now, and durable_ is what
 * the disk would hold. Each node pairs its current bytes with the bytes from its last sync. The
 * setup calls write both maps at once. CreateNew, Rename, Remove and MakeFolder change only names_
 * until SyncFolder copies that folder's entries into durable_, and Sync does the same for a file's
 * bytes. Crash puts durable_ back as names_ and marks unsynced files as torn. Each handle maps to
 * a node and a position, so hard links share bytes while every handle moves on its own.
 */
#pragma once

// A file system held in memory that remembers what has reached the disk: a file's bytes once it
// is synced, a folder's entries once the folder is synced. Crash() turns it into what the disk
// would hold after the system went down, so tests can check that a save keeps the old bytes
// through a crash at any moment. It also knows users, permissions, hard links and folders the
// user cannot write to.
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "io/file_system.h"

namespace segvane::core {

class MemoryFileSystem final : public FileSystem {
public:
    // What a file holds after a crash when it was written since its last sync: bytes it never
    // held as a whole, so that only a sync makes written bytes count.
    static constexpr std::string_view kTorn = "<torn>";

    // Root (0) passes the write checks in OpenForWriting, SetOwner and MayChangeEntryIn.
    std::uint32_t user = 1000;  // who makes the calls; 0 is root
    std::uint32_t userGroup = 1000;
    // Paths here are matched against ParentOf, so they are written without a trailing slash, e.g.
    // "/data".
    std::set<std::string> readOnlyFolders;  // the user cannot create, rename or remove there

    MemoryFileSystem() {
        // The root is in both maps from the start, so entries of "/" always have a parent folder.
        names_["/"] = durable_["/"] = std::make_shared<Node>(Node{.folder = true});
    }

    // --- Setting up and looking (all of it on disk already) ------------------------------------
    void AddFolder(const std::string& path) {
        // Writing both maps makes the folder survive Crash without a SyncFolder; any entry already
        // at path is replaced.
        names_[path] = durable_[path] = std::make_shared<Node>(Node{.folder = true});
    }
    void Put(const std::string& path, const std::string& bytes, std::uint32_t permissions = 0644,
             std::optional<std::uint32_t> owner = std::nullopt) {
        // data equals durable, so Crash leaves this file untorn; the owner falls back to the
        // current user.
        auto node = std::make_shared<Node>(Node{.data = bytes,
                                                .durable = bytes,
                                                .permissions = permissions,
                                                .owner = owner.value_or(user),
                                                .group = userGroup});
        names_[path] = durable_[path] = node;
    }
    void Link(const std::string& existing, const std::string& path) {
        // Both names get the very same node, so writes through either show in both and LinksOf
        // counts 2; at throws when existing is absent.
        names_[path] = durable_[path] = names_.at(existing);
    }
    std::optional<std::string> Contents(const std::string& path) const {
        const auto found = names_.find(path);
        // Folders count as absent here.
        if (found == names_.end() || found->second->folder) return std::nullopt;
        return found->second->data;
    }
    // Every file's path, in order.
    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        for (const auto& [path, node] : names_) {
            if (!node->folder) files.push_back(path);
        }
        return files;
    }
    std::optional<FileStatus> StatusOf(const std::string& path) {
        FileStatus status;
        // Status returns 0 with kind Missing for an absent name whose folder exists, and that also
        // counts as no file.
        if (Status(path, status) != 0 || status.kind == FileStatus::Kind::Missing) return {};
        return status;
    }
    std::size_t OpenHandles() const { return open_.size(); }
    // Tells files apart: two names of one file give the same, a file put in a name's place another.
    const void* FileId(const std::string& path) const {
        const auto found = names_.find(path);
        return found == names_.end() ? nullptr : found->second.get();
    }

    // The system went down: entries not synced in their folder are gone or back, files written
    // since their last sync are torn, and nothing is open any more.
    void Crash() {
        // Names created, renamed or removed since their folder's last SyncFolder go back to the
        // synced layout.
        names_ = durable_;
        for (auto& [path, node] : names_) {
            // A linked node is visited once per name, but after the first visit data equals
            // durable, so it is torn only once. Example: synced "abc", then written "xyz" without
            // a sync, becomes "abc" followed by kTorn.
            if (node->data != node->durable)
                node->data = node->durable = node->durable + std::string(kTorn);
        }
        // Handles become invalid; nextHandle_ keeps counting, so old handles are never handed out
        // again.
        open_.clear();
    }

    // --- FileSystem --------------------------------------------------------------------------
    int ResolveLinks(const std::string& path, std::string& resolved) override {
        // No symbolic links exist here, so every path resolves to itself.
        resolved = path;
        return 0;
    }
    int Status(const std::string& path, FileStatus& status) override {
        status = {};
        const auto found = names_.find(path);
        // An absent name whose folder exists is not an error: status stays as reset above and 0 is
        // returned. ENOENT comes only when the folder is missing too.
        if (found == names_.end()) return ParentFolder(path) ? 0 : ENOENT;
        const Node& node = *found->second;
        status.kind = node.folder ? FileStatus::Kind::Folder : FileStatus::Kind::Regular;
        status.permissions = node.permissions;
        status.owner = node.owner;
        status.group = node.group;
        // Counts every current name bound to this node, so each hard link adds one.
        status.links = LinksOf(found->second);
        status.size = node.data.size();
        return 0;
    }
    int OpenForReading(const std::string& path, Handle& handle) override {
        const auto found = names_.find(path);
        if (found == names_.end()) return ENOENT;
        if (found->second->folder) return EISDIR;
        return Open(found->second, handle);
    }
    int Read(Handle handle, char* into, std::size_t size, std::size_t& read) override {
        const auto open = open_.find(handle);
        if (open == open_.end()) return EBADF;
        const std::string& data = open->second.node->data;
        // Reads at most what remains after the position: with 10 bytes, position 7 and size 8,
        // read is 3; at or past the end it is 0.
        read = open->second.at < data.size() ? std::min(size, data.size() - open->second.at) : 0;
        data.copy(into, read, open->second.at);
        open->second.at += read;
        return 0;
    }
    int OpenForWriting(const std::string& path, Handle& handle) override {
        const auto found = names_.find(path);
        if (found == names_.end()) return ENOENT;
        if (found->second->folder) return EISDIR;
        const Node& node = *found->second;
        // Root may always write. The owner needs the owner write bit 0200, and anyone else needs
        // the others write bit 0002; the group bits are not consulted.
        const bool writable = user == 0 || (node.owner == user ? (node.permissions & 0200)
                                                               : (node.permissions & 0002));
        return writable ? Open(found->second, handle) : EACCES;
    }
    int CreateNew(const std::string& path, std::uint32_t permissions, Handle& handle) override {
        if (const int error = MayChangeEntryIn(path)) return error;
        // This is checked after the folder, so a missing folder gives ENOENT before EEXIST.
        if (names_.count(path) != 0) return EEXIST;
        auto node = std::make_shared<Node>(
            Node{.permissions = permissions & ~kUmask, .owner = user, .group = userGroup});
        // Only names_ gets the entry, so Crash loses the new file until its folder is synced.
        names_[path] = node;
        return Open(node, handle);
    }
    int Write(Handle handle, std::string_view bytes) override {
        const auto open = open_.find(handle);
        if (open == open_.end()) return EBADF;
        std::string& data = open->second.node->data;
        // Writing past the end pads the gap with zero bytes: data "ab", position 4, writing "cd"
        // gives six bytes with two zero bytes in the middle.
        if (data.size() < open->second.at + bytes.size())
            data.resize(open->second.at + bytes.size());
        data.replace(open->second.at, bytes.size(), bytes);
        open->second.at += bytes.size();
        return 0;
    }
    int Truncate(Handle handle, std::uint64_t size) override {
        const auto open = open_.find(handle);
        if (open == open_.end()) return EBADF;
        // The handle's position stays where it was, even if that is past the new end.
        open->second.node->data.resize(size);
        return 0;
    }
    int SetOwner(Handle handle, std::uint32_t owner, std::uint32_t group) override {
        const auto open = open_.find(handle);
        if (open == open_.end()) return EBADF;
        Node& node = *open->second.node;
        // A user other than root may not change the owner, and may only keep the group or set it
        // to userGroup.
        if (user != 0 && (owner != node.owner || (group != node.group && group != userGroup))) {
            return EPERM;
        }
        node.owner = owner;
        node.group = group;
        return 0;
    }
    int SetPermissions(Handle handle, std::uint32_t permissions) override {
        const auto open = open_.find(handle);
        if (open == open_.end()) return EBADF;
        open->second.node->permissions = permissions;
        return 0;
    }
    int Sync(Handle handle) override {
        const auto open = open_.find(handle);
        if (open == open_.end()) return EBADF;
        // Makes the current bytes survive Crash; whether the name survives still depends on
        // SyncFolder.
        open->second.node->durable = open->second.node->data;
        return 0;
    }
    // erase returns how many entries it removed, so an unknown or already closed handle gives
    // EBADF.
    int Close(Handle handle) override { return open_.erase(handle) == 1 ? 0 : EBADF; }
    int Rename(const std::string& from, const std::string& to) override {
        const auto found = names_.find(from);
        if (found == names_.end()) return ENOENT;
        // Both folders must exist and be writable, and this is checked before anything changes.
        if (const int error = MayChangeEntryIn(from)) return error;
        if (const int error = MayChangeEntryIn(to)) return error;
        const auto node = found->second;
        names_.erase(found);
        // Any node already at to is replaced; durable_ keeps the old layout until SyncFolder.
        names_[to] = node;
        return 0;
    }
    int Remove(const std::string& path) override {
        const auto found = names_.find(path);
        if (found == names_.end()) return ENOENT;
        if (found->second->folder) return EISDIR;
        if (const int error = MayChangeEntryIn(path)) return error;
        names_.erase(found);
        return 0;
    }
    int MakeFolder(const std::string& path) override {
        if (const int error = MayChangeEntryIn(path)) return error;
        if (names_.count(path) != 0) return EEXIST;
        names_[path] = std::make_shared<Node>(Node{.folder = true});
        return 0;
    }
    int SyncFolder(const std::string& path) override {
        const auto found = names_.find(path);
        if (found == names_.end()) return ENOENT;
        if (!found->second->folder) return ENOTDIR;
        // First drops every synced entry directly inside path, so names removed or renamed away
        // vanish from durable_ too. The root itself is excluded because ParentOf("/") is "/".
        for (auto entry = durable_.begin(); entry != durable_.end();) {
            entry = ParentOf(entry->first) == path && entry->first != path ? durable_.erase(entry)
                                                                           : std::next(entry);
        }
        for (const auto& [name, node] : names_) {
            // Then copies in the current direct entries; deeper paths need their own folder
            // synced.
            if (ParentOf(name) == path && name != path) durable_[name] = node;
        }
        return 0;
    }

    int ListFolder(const std::string& path, std::vector<std::string>& names) override {
        const auto found = names_.find(path);
        if (found == names_.end()) return ENOENT;
        if (!found->second->folder) return ENOTDIR;
        names.clear();
        for (const auto& [name, node] : names_) {
            if (ParentOf(name) == path && name != path) {
                // Gives bare names without the folder, in the map's order of the full paths.
                names.push_back(std::filesystem::path(name).filename().string());
            }
        }
        return 0;
    }

private:
    static constexpr std::uint32_t kUmask = 022;
    struct Node {
        // data is what calls see now; durable is what Sync last fixed, the bytes Crash keeps.
        std::string data = {};
        std::string durable = {};
        // Folders keep 0755; files take the permissions passed to Put or CreateNew.
        std::uint32_t permissions = 0755;
        std::uint32_t owner = 0;
        std::uint32_t group = 0;
        bool folder = false;
    };
    struct OpenFile {
        std::shared_ptr<Node> node;
        // Byte offset for Read and Write, kept per handle, so two handles on one node move
        // independently.
        std::size_t at = 0;
    };

    static std::string ParentOf(const std::string& path) {
        // Example: "/data/a.hl7" gives "/data".
        return std::filesystem::path(path).parent_path().string();
    }
    bool ParentFolder(const std::string& path) const {
        const auto found = names_.find(ParentOf(path));
        return found != names_.end() && found->second->folder;
    }
    // Creating, renaming or removing path needs its folder, writable by the user.
    int MayChangeEntryIn(const std::string& path) const {
        // Root skips the readOnlyFolders check, but its folder must still exist.
        if (!ParentFolder(path)) return ENOENT;
        return user != 0 && readOnlyFolders.count(ParentOf(path)) != 0 ? EACCES : 0;
    }
    std::uint64_t LinksOf(const std::shared_ptr<Node>& node) const {
        std::uint64_t links = 0;
        for (const auto& [name, other] : names_) links += other == node ? 1 : 0;
        return links;
    }
    int Open(const std::shared_ptr<Node>& node, Handle& handle) {
        // Handles start at nextHandle_'s first value and only increase.
        handle = nextHandle_++;
        open_[handle] = {node, 0};
        return 0;
    }

    std::map<std::string, std::shared_ptr<Node>> names_;
    // Shares nodes with names_, so file bytes and permissions are common to both maps and only the
    // name bindings differ.
    std::map<std::string, std::shared_ptr<Node>> durable_;
    std::map<Handle, OpenFile> open_;
    Handle nextHandle_ = 3;
};

}  // namespace segvane::core
