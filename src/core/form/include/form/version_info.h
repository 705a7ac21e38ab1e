#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace segvane::core {

// One translation of the version information: a language and a code page. Its string table is
// named by both as eight hexadecimal digits, language first ("040904E4").
struct Translation {
    std::uint16_t language = 0;
    std::uint16_t codePage = 0;
};

// A four-part version number, most significant part first: {1, 2, 0, 8} is 1.2.0.8.
using VersionNumber = std::array<std::uint16_t, 4>;

struct FixedVersions {
    VersionNumber file{};
    VersionNumber product{};
};

// Texts are UTF-8.
struct VersionString {
    std::string key;
    std::string value;
};

struct StringTable {
    std::string name;
    std::vector<VersionString> strings{};
};

// A program's version information as an executable's version resource holds it.
struct VersionInfo {
    FixedVersions fixed{};
    std::vector<Translation> translations{};
    std::vector<StringTable> stringTables{};
};

// What a query path names: the fixed versions ("\"), the translation pairs
// ("\VarFileInfo\Translation") or a text ("\StringFileInfo\<table>\<key>"). The views point into
// the queried VersionInfo.
using VersionQueryAnswer =
    std::variant<FixedVersions, std::span<const Translation>, std::string_view>;

// Answers a path into the version information the way the platform's version query does: the
// parts are separated by backslashes (empty parts, as from the leading backslash, are skipped) and
// every name matches without regard to letter case. Nothing when the path names nothing; a key
// that exists with an empty text answers the empty text.
std::optional<VersionQueryAnswer> QueryVersionInfo(const VersionInfo& info, std::string_view path);

// The version information built into this program.
const VersionInfo& ProgramVersionInfo();

}  // namespace segvane::core
