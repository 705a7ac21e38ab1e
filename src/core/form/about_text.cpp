/*
 * Turns a program's version information into the About box's caption and styled lines, and finds a
 * web address in a displayed line. FillAboutText finds the first translation's string table once,
 * then queries one key per row in a fixed order. Each row's text goes through AppendItem, which
 * splits it at line breaks and gives every piece the attributes current at that moment. The
 * attributes are one shared value that rows change and do not restore, so a row's style carries
 * into the rows after it.
 */
#include "form/about_text.h"

#include <cstdio>
#include <variant>

namespace segvane::core {

namespace {

// Appends text to the version text's lines: every CR LF, CR or LF ends a line, so
// a text ending in CR LF leaves an empty line after it.
void AppendItem(std::vector<AboutLine>& lines, std::string_view item,
                const TextAttributes& attributes) {
    // Example: "By:   X\r\n" gives the lines "By:   X" and "", and "a\rb" gives "a" and "b".
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < item.size(); ++i) {
        if (item[i] != '\r' && item[i] != '\n') continue;
        lines.push_back({std::string(item.substr(lineStart, i - lineStart)), attributes});
        // A CR directly followed by LF is one break, so it yields one line, not two.
        if (item[i] == '\r' && i + 1 < item.size() && item[i + 1] == '\n') ++i;
        lineStart = i + 1;
    }
    lines.push_back({std::string(item.substr(lineStart)), attributes});
}

// The string table of the first translation, as "\StringFileInfo\" and eight lower-case digits.
std::optional<std::string> KeyPrefix(const VersionInfo& info) {
    const auto answer = QueryVersionInfo(info, "\\VarFileInfo\\Translation");
    const auto* translations =
        answer ? std::get_if<std::span<const Translation>>(&*answer) : nullptr;
    if (translations == nullptr || translations->empty()) return std::nullopt;
    // Eight digits and the terminator: each 16-bit field prints as at most four hex digits, so
    // 0x0001 and 0x00AB give "000100ab".
    char digits[9];
    std::snprintf(digits, sizeof digits, "%04x%04x", (*translations)[0].language,
                  (*translations)[0].codePage);
    return std::string("\\StringFileInfo\\") + digits;
}

}  // namespace

AboutText FillAboutText(const VersionInfo* info, std::string_view applicationTitle) {
    const std::optional<std::string> prefix = info ? KeyPrefix(*info) : std::nullopt;
    // Without version information or a translation, the box shows one line with the control's own
    // attributes.
    if (!prefix) return {"About", {{"No version information available.", {}}}};

    AboutText text{"About - " + std::string(applicationTitle), {}};
    TextAttributes attributes;
    // Each row runs only for a value that exists and is not empty.
    const auto row = [&](std::string_view key, auto&& rowBody) {
        const auto answer = QueryVersionInfo(*info, *prefix + std::string(key));
        const auto* value = answer ? std::get_if<std::string_view>(&*answer) : nullptr;
        if (value != nullptr && !value->empty()) rowBody(std::string(*value));
    };
    const auto append = [&](std::string_view item) { AppendItem(text.lines, item, attributes); };

    row("\\ProductName", [&](const std::string& value) {
        attributes.colour = TextColour::Black;
        attributes.pointSize = 12;
        attributes.bold = true;
        attributes.underline = false;
        append(value);
        // Black and size 12 stay in force for every later row; only bold and underline are
        // cleared. If the product name is missing, later rows keep the control's colour and size.
        attributes.bold = attributes.underline = false;
    });
    row("\\CompanyName", [&](const std::string& value) { append("By:   " + value + "\r\n"); });
    row("\\LegalCopyright",
        [&](const std::string& value) { append("Copyright:   " + value + "\r\n"); });
    row("\\ProductVersion",
        [&](const std::string& value) { append("Product Version:   " + value); });
    row("\\FileVersion",
        [&](const std::string& value) { append("File Version:   " + value + "\r\n"); });
    // Names match without regard to case, so "\\phone" finds a key stored as "Phone".
    row("\\phone", [&](const std::string& value) { append("Phone:   " + value + "\r\n"); });
    row("\\WebSite", [&](const std::string& value) {
        attributes.colour = TextColour::Blue;
        attributes.bold = false;
        attributes.underline = true;
        append(value);
        // The appended empty text adds one empty line after the address.
        append("");
    });
    return text;
}

bool PressOpensWebAddress(std::string_view displayedLine, long long selectionLength) {
    return displayedLine.find("http") != std::string_view::npos &&
           displayedLine.find(".com") != std::string_view::npos && selectionLength >= 2;
}

std::string_view WebAddressInLine(std::string_view line) {
    const std::size_t start = line.find("http");
    if (start == std::string_view::npos) return {};
    const std::size_t end = line.find_first_of(" \t\r\n\f\v", start);
    return line.substr(start, end == std::string_view::npos ? line.npos : end - start);
}

}  // namespace segvane::core
