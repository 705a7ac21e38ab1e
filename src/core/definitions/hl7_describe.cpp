/*
 * Builds the tab-separated lines for a definition query: either a version and a path, or a version
 * and a table. Both first check the version text. A malformed version, path or table number is
 * flagged as a usage error, while a well-formed query that the data cannot answer gets a plain
 * error.
 */
#include "definitions/hl7_describe.h"

#include <charconv>

#include "definitions/hl7_definitions.h"
#include "hl7/hl7_path.h"

namespace segvane::core {

namespace {

DescribedLines Failure(std::string error, bool usage) {
    return {{}, std::move(error), usage};
}

std::string Line(const std::string& path, const ElementDefinition& element) {
    std::string line = path;
    line.append("\t").append(element.name);
    line.append("\t").append(element.data_type);
    // TableNumberText gives an empty string for table 0, so every line keeps four columns.
    line.append("\t").append(TableNumberText(element.table));
    return line;
}

}  // namespace

DescribedLines Describe(std::string_view version, std::string_view pathOrSegment) {
    if (!ResolveVersion(version))
        return Failure("bad version '" + std::string(version) + "'", true);
    ParsedPath parsed = ParsePath(pathOrSegment);
    if (!parsed.ok()) {
        return Failure("bad path '" + std::string(pathOrSegment) + "': " + parsed.error, true);
    }
    Path path = parsed.path;
    // Zeroed before formatting, so the shown path does not carry the occurrence or repetition
    // given in the input.
    path.occurrence = path.repetition = 0;
    const std::string shown = FormatPath(path);
    // Field 0 means a bare segment. Its name comes first, then one line per field, numbered from 1
    // by setting path.field in turn and formatting again.
    if (path.field == 0) {
        const std::optional<SegmentDefinition> segment = FindSegment(version, path.segment);
        if (!segment) return Failure(shown + " is not defined in " + std::string(version), false);
        DescribedLines result;
        result.lines.emplace_back(segment->name);
        int number = 0;
        for (const ElementDefinition& field : segment->fields) {
            path.field = static_cast<std::uint32_t>(++number);
            result.lines.push_back(Line(FormatPath(path), field));
        }
        return result;
    }
    const std::optional<ElementDefinition> element =
        DescribeElement(version, path.segment, static_cast<int>(path.field),
                        static_cast<int>(path.component), static_cast<int>(path.subcomponent));
    if (!element) return Failure(shown + " is not defined in " + std::string(version), false);
    return {{Line(shown, *element)}, {}, false};
}

DescribedLines DescribeTable(std::string_view version, std::string_view table,
                             std::optional<std::string_view> code) {
    if (!ResolveVersion(version))
        return Failure("bad version '" + std::string(version) + "'", true);
    int number = 0;
    // from_chars accepts leading zeros, so "0001" and "1" name the same table. The end check
    // refuses trailing text such as "1a", and a minus sign gives a number that number <= 0
    // refuses.
    const auto [end, error] = std::from_chars(table.data(), table.data() + table.size(), number);
    if (error != std::errc() || end != table.data() + table.size() || number <= 0) {
        return Failure("bad table number '" + std::string(table) + "'", true);
    }
    DescribedLines result;
    // TableCodes gives an empty list for an unknown table, so that case and a missing code both
    // end in the plain error below, not a usage error.
    for (const CodeDefinition& entry : TableCodes(number)) {
        if (code && entry.code != *code) continue;
        result.lines.push_back(std::string(entry.code) + "\t" + std::string(entry.name));
    }
    if (result.lines.empty()) {
        result.error =
            code ? "table " + TableNumberText(number) + " has no code '" + std::string(*code) + "'"
                 : "no codes for table " + TableNumberText(number);
    }
    return result;
}

}  // namespace segvane::core
