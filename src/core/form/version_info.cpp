/*
 * Answers backslash-separated queries against a VersionInfo held in memory, and holds the
 * program's own version information. A path is split into its non-empty parts, and each name is
 * compared with ASCII letters folded to lower case. Text answers are views into the queried
 * VersionInfo, so they last only as long as it does. The program's own information lives in a
 * function-local static, so views into it stay valid until exit.
 */
#include "form/version_info.h"

#include <algorithm>

namespace segvane::core {

namespace {

// Only A to Z are folded; every other byte, including those of 0x80 and above, compares as it is.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, LowerAscii, LowerAscii);
}

// Example: "\\StringFileInfo\\t\\k" gives "StringFileInfo", "t", "k"; a path of only backslashes
// gives no parts.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t end = std::min(path.find('\\'), path.size());
        if (end > 0) parts.push_back(path.substr(0, end));
        // With no backslash left, end equals the size, and the min keeps the removal inside the
        // view.
        path.remove_prefix(std::min(end + 1, path.size()));
    }
    return parts;
}

template <typename Range>
auto FindByName(const Range& range, std::string_view name, auto nameOf) {
    return std::ranges::find_if(
        range, [&](const auto& item) { return EqualIgnoringCase(nameOf(item), name); });
}

std::optional<std::string_view> QueryString(const VersionInfo& info, std::string_view tableName,
                                            std::string_view key) {
    const auto table = FindByName(info.stringTables, tableName,
                                  [](const StringTable& t) -> std::string_view { return t.name; });
    if (table == info.stringTables.end()) return std::nullopt;
    const auto entry = FindByName(table->strings, key,
                                  [](const VersionString& s) -> std::string_view { return s.key; });
    if (entry == table->strings.end()) return std::nullopt;
    return std::string_view(entry->value);
}

}  // namespace

std::optional<VersionQueryAnswer> QueryVersionInfo(const VersionInfo& info, std::string_view path) {
    const std::vector<std::string_view> parts = SplitPath(path);
    // The empty path and a path of only backslashes both name the fixed versions.
    if (parts.empty()) return info.fixed;
    if (parts.size() == 2 && EqualIgnoringCase(parts[0], "VarFileInfo") &&
        EqualIgnoringCase(parts[1], "Translation")) {
        if (info.translations.empty()) return std::nullopt;
        return std::span<const Translation>(info.translations);
    }
    if (parts.size() == 3 && EqualIgnoringCase(parts[0], "StringFileInfo")) {
        if (auto text = QueryString(info, parts[1], parts[2])) return *text;
    }
    return std::nullopt;
}

const VersionInfo& ProgramVersionInfo() {
    static const VersionInfo info{
        .fixed = {.file = {1, 2, 0, 8}, .product = {1, 2, 0, 8}},
        .translations = {{.language = 0x0409, .codePage = 0x04E4}},
        .stringTables = {{.name = "040904E4",
                          .strings =
                              {
                                  {"CompanyName", "Segvane Software"},
                                  {"FileDescription", ""},
                                  {"FileVersion", "1.2.0.8"},
                                  {"InternalName", ""},
                                  {"LegalCopyright", ""},
                                  {"LegalTrademarks", ""},
                                  {"OriginalFilename", ""},
                                  {"ProductName", ""},
                                  {"ProductVersion", "1.2f"},
                                  {"Comments", ""},
                                  {"Phone", "+1 555 0100"},
                                  {"website", "http://www.segvane.example.com"},
                              }}},
    };
    return info;
}

}  // namespace segvane::core
