/*
 * Reads the delimiters that a header segment (MSH, FHS or BHS) declares for itself. ReadHeader
 * skips leading framing bytes and trailing 0x1C bytes, then takes the byte after the three-letter
 * name as the field separator. It gives the bytes up to the next field separator, at most four, to
 * component, repetition, escape and subcomponent in that order, counting them in declared.
 * DeclaresOther and ReadDelimiters build on that result.
 */
#include "hl7/header.h"

namespace segvane::core {

namespace {

bool IsLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::size_t FramingPrefixLength(std::string_view line) {
    std::size_t at = line.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    while (at < line.size() && IsFramingControl(line[at])) ++at;
    return at;
}

std::size_t FramingSuffixLength(std::string_view line) {
    std::size_t length = 0;
    while (length < line.size() && line[line.size() - 1 - length] == '\x1C') ++length;
    return length;
}

bool StartsWithSegmentName(std::string_view text, std::string_view name) {
    // "MSH|" starts with the name MSH but "MSHA" does not: the name must end the text or be
    // followed by a byte that is not a letter or digit.
    return text.size() >= 3 && text.substr(0, 3) == name &&
           (text.size() == 3 || !IsLetterOrDigit(text[3]));
}

bool IsHeaderSegment(std::string_view text) {
    return StartsWithSegmentName(text, "MSH") || StartsWithSegmentName(text, "FHS") ||
           StartsWithSegmentName(text, "BHS");
}

std::optional<HeaderDeclaration> ReadHeader(std::string_view line) {
    std::string_view text = line.substr(FramingPrefixLength(line));
    text.remove_suffix(FramingSuffixLength(text));
    if (text.size() < 4 || !IsHeaderSegment(text)) return std::nullopt;
    HeaderDeclaration header;
    header.declared = 0;
    Delimiters& delimiters = header.delimiters;
    delimiters.field = text[3];
    std::string_view declared = text.substr(4);
    // Example: "MSH|^~\&|X" gives field '|' and declared "^~\&", four bytes; "MSH||" declares
    // none, and unassigned delimiters keep their Delimiters defaults.
    declared = declared.substr(0, declared.find(delimiters.field));
    char* const order[] = {&delimiters.component, &delimiters.repetition, &delimiters.escape,
                           &delimiters.subcomponent};
    for (; header.declared < declared.size() && header.declared < std::size(order);
         ++header.declared) {
        *order[header.declared] = declared[header.declared];
    }
    return header;
}

bool HeaderDeclaration::DeclaresOther(char byte) const {
    const char others[] = {delimiters.component, delimiters.repetition, delimiters.escape,
                           delimiters.subcomponent};
    // Only declared delimiters count, so a default left in place never matches.
    for (std::size_t i = 0; i < declared && i < std::size(others); ++i) {
        if (others[i] == byte) return true;
    }
    return false;
}

bool DeclaresMultibyteCharacters(std::string_view headerLine) {
    std::string_view text = headerLine.substr(FramingPrefixLength(headerLine));
    if (text.size() < 4 || !IsHeaderSegment(text)) return false;
    text = text.substr(4);
    text = text.substr(0, text.find(headerLine[FramingPrefixLength(headerLine) + 3]));
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return false;
}

Delimiters ReadDelimiters(std::string_view headerLine) {
    const std::optional<HeaderDeclaration> header = ReadHeader(headerLine);
    return header ? header->delimiters : Delimiters{};
}

}  // namespace segvane::core
