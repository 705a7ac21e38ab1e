#pragma once

// The names of the files a save makes beside the file it writes, or in the user's cache folder:
// the save and the search for what an interrupted save left behind share them.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace segvane::core::save_names {

// Every file a save makes carries a random tag of this many hexadecimal digits.
inline constexpr std::size_t kTagDigits = 12;
// The new bytes before they take the file's name: ".<name>.segvane-<tag>.tmp".
inline std::string TemporaryPrefix(const std::string& name) {
    return "." + name + ".segvane-";
}
inline constexpr std::string_view kTemporarySuffix = ".tmp";
// A copy of the old bytes while the file itself is written: "<name>.segvane-backup-<tag>".
inline std::string BackupPrefix(const std::string& name) {
    return name + ".segvane-backup-";
}
// Beside each copy, once the copy is whole: the path of the file it belongs to.
inline constexpr std::string_view kRecordSuffix = ".origin";

inline std::string FolderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

inline std::string NameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Segvane's folder in the user's cache folder ($XDG_CACHE_HOME or ~/.cache); empty when the
// environment names none.
inline std::string CacheFolder() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache == '/') {
        return (std::filesystem::path(cache) / "segvane").string();
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return (std::filesystem::path(home) / ".cache" / "segvane").string();
    }
    return {};
}

// Whether name is prefix, a tag, then suffix.
inline bool IsTagged(std::string_view name, std::string_view prefix, std::string_view suffix) {
    if (name.size() != prefix.size() + kTagDigits + suffix.size()) return false;
    if (name.substr(0, prefix.size()) != prefix) return false;
    if (name.substr(name.size() - suffix.size()) != suffix) return false;
    const std::string_view tag = name.substr(prefix.size(), kTagDigits);
    return tag.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace segvane::core::save_names
