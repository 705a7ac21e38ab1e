// Build-time tool: turns data/hl7-definitions.txt into a C++ source file that defines
// hl7_data::CompiledDefinitions(), integer rows over one pool of texts (see hl7_definition_data.h).
// It refuses data that the lookups could not search: unknown records, versions out of order,
// segments or data types out of byte order or repeated, elements not numbered 1, 2, ... after
// their segment or type, tables out of order, repeated codes, values that do not fit their rows.
//
// Usage: embed_hl7_definitions <hl7-definitions.txt> <output.cpp>

#include <algorithm>
#include <charconv>
#include <compare>
#include <cstdint>
#include <cstdio>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "embed_tool.h"

namespace {

using segvane::codegen::DataError;

struct Element {
    std::string name;
    std::string data_type;
    char optionality = 'O';
    unsigned max_repetitions = 1;
    unsigned length = 0;
    unsigned table = 0;

    auto operator<=>(const Element&) const = default;
};

// A segment with its fields or a data type with its components.
struct Named {
    std::string id;
    std::string name;
    std::vector<Element> elements;
};

struct Version {
    std::string name;
    std::vector<Named> segments;
    std::vector<Named> data_types;
};

struct Code {
    std::string code;
    std::string name;
};

struct Table {
    unsigned number = 0;
    std::string name;
    std::vector<Code> codes;
};

struct Definitions {
    std::vector<Version> versions;
    std::vector<Table> tables;
};

std::vector<std::string_view> SplitColumns(std::string_view line) {
    std::vector<std::string_view> columns;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        columns.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos) return columns;
        start = tab + 1;
    }
}

unsigned Number(std::string_view text, unsigned limit, std::string_view what) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > limit) {
        throw DataError("bad " + std::string(what) + " \"" + std::string(text) + "\"");
    }
    return value;
}

// Dotted versions compare as tuples of integers.
std::vector<unsigned> VersionParts(std::string_view name) {
    std::vector<unsigned> parts;
    for (std::size_t start = 0;;) {
        const std::size_t dot = name.find('.', start);
        parts.push_back(Number(name.substr(start, dot - start), 999, "version"));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

// "PID-5" after segment PID, "XPN.1" after type XPN: the element must be the next one in order.
void CheckElementKey(std::string_view key, const Named& owner, char separator) {
    const std::string expected = owner.id + separator + std::to_string(owner.elements.size() + 1);
    if (key != expected) throw DataError("expected " + expected + ", not " + std::string(key));
}

Element ParseElement(const std::vector<std::string_view>& columns) {
    Element element;
    element.data_type = columns[3];
    if (columns[4].size() != 1 ||
        std::string_view("ORCW").find(columns[4][0]) == std::string_view::npos) {
        throw DataError("bad optionality \"" + std::string(columns[4]) + "\"");
    }
    element.optionality = columns[4][0];
    if (columns[5] == "0") throw DataError("repetitions 0 (write * for no limit)");
    element.max_repetitions = columns[5] == "*" ? 0 : Number(columns[5], 255, "repetitions");
    element.length = Number(columns[6], UINT32_MAX, "length");
    element.table = Number(columns[7], 9999, "table");
    element.name = columns[8];
    return element;
}

// Starts a segment or data type, after the last one of its version in byte order.
void AddNamed(std::vector<Named>& list, std::string_view id, std::string_view name) {
    if (id.empty()) throw DataError("empty ID");
    if (!list.empty() && !(list.back().id < id)) throw DataError("ID not after the previous ID");
    list.push_back({std::string(id), std::string(name), {}});
}

class Reader {
public:
    void Line(std::string_view line) {
        if (line.empty() || line.front() == '#') return;
        const auto columns = SplitColumns(line);
        const std::string_view kind = columns.front();
        const std::size_t expected = kind == "field" || kind == "component" ? 9
                                     : kind == "table"                      ? 3
                                                                            : 4;
        if (columns.size() != expected)
            throw DataError("expected " + std::to_string(expected) + " columns");
        if (kind == "table" || kind == "code") return TableLine(kind, columns);
        if (!definitions_.tables.empty()) throw DataError("definitions after the tables");
        Version& version = VersionNamed(columns[1]);
        if (kind == "segment") {
            AddNamed(version.segments, columns[2], columns[3]);
        } else if (kind == "type") {
            AddNamed(version.data_types, columns[2], columns[3]);
        } else if (kind == "field" || kind == "component") {
            auto& owners = kind == "field" ? version.segments : version.data_types;
            if (owners.empty()) throw DataError(std::string(kind) + " before its owner");
            CheckElementKey(columns[2], owners.back(), kind == "field" ? '-' : '.');
            owners.back().elements.push_back(ParseElement(columns));
        } else {
            throw DataError("unknown record \"" + std::string(kind) + "\"");
        }
    }

    Definitions Take() { return std::move(definitions_); }

private:
    Version& VersionNamed(std::string_view name) {
        auto& versions = definitions_.versions;
        if (versions.empty() || versions.back().name != name) {
            if (!versions.empty() && !(VersionParts(versions.back().name) < VersionParts(name))) {
                throw DataError("version " + std::string(name) + " not after the previous one");
            }
            versions.push_back({std::string(name), {}, {}});
        }
        return versions.back();
    }

    void TableLine(std::string_view kind, const std::vector<std::string_view>& columns) {
        auto& tables = definitions_.tables;
        const unsigned number = Number(columns[1], 9999, "table number");
        if (kind == "table") {
            if (number == 0 || (!tables.empty() && tables.back().number >= number)) {
                throw DataError("table number not after the previous one");
            }
            tables.push_back({number, std::string(columns[2]), {}});
            return;
        }
        if (tables.empty() || tables.back().number != number)
            throw DataError("code outside its table");
        if (columns[2].empty()) throw DataError("empty code");
        tables.back().codes.push_back({std::string(columns[2]), std::string(columns[3])});
    }

    Definitions definitions_;
};

Definitions Read(const std::string& data) {
    Reader reader;
    segvane::codegen::ForEachLine(data, [&](std::string_view line) { reader.Line(line); });
    return reader.Take();
}

// Writes the rows: every distinct text once, every distinct element list once.
class Writer {
public:
    std::string Write(const Definitions& definitions) {
        for (const Version& version : definitions.versions) {
            version_names_ << "    \"" << version.name << "\"sv,\n";
            versions_ << "    {" << segment_count_ << ", " << version.segments.size() << ", "
                      << data_type_count_ << ", " << version.data_types.size() << "},\n";
            for (const Named& segment : version.segments) AddNamed(segments_, segment);
            for (const Named& type : version.data_types) AddNamed(data_types_, type);
            segment_count_ += version.segments.size();
            data_type_count_ += version.data_types.size();
        }
        std::size_t code_count = 0;
        for (const Table& table : definitions.tables) {
            tables_ << "    {" << table.number << ", " << Text(table.name) << ", " << code_count
                    << ", " << table.codes.size() << "},\n";
            AddCodes(table);
            code_count += table.codes.size();
        }
        if (texts_by_value_.size() > UINT16_MAX + 1u)
            throw DataError("more texts than a TextId holds");
        return Source();
    }

private:
    unsigned Text(const std::string& text) {
        const auto [found, added] = texts_by_value_.try_emplace(text, texts_by_value_.size());
        if (added) {
            texts_ << "    {" << pool_.size() << ", " << text.size() << "},\n";
            pool_ += text;
        }
        return found->second;
    }

    void AddNamed(std::ostringstream& rows, const Named& named) {
        auto [found, added] = element_lists_.try_emplace(named.elements, element_count_);
        if (added) {
            for (const Element& element : named.elements) {
                elements_ << "    {" << Text(element.name) << ", " << Text(element.data_type)
                          << ", " << element.length << ", " << element.table << ", "
                          << element.max_repetitions << ", '" << element.optionality << "'},\n";
            }
            element_count_ += named.elements.size();
        }
        rows << "    {" << Text(named.id) << ", " << Text(named.name) << ", " << found->second
             << ", " << named.elements.size() << "},\n";
    }

    void AddCodes(const Table& table) {
        if (table.codes.size() > UINT16_MAX) throw DataError("a table with more codes than fit");
        std::vector<std::size_t> order(table.codes.size());
        std::iota(order.begin(), order.end(), 0);
        const auto code = [&](std::size_t position) -> std::string_view {
            return table.codes[position].code;
        };
        std::ranges::sort(order, {}, code);
        if (std::ranges::adjacent_find(order, {}, code) != order.end()) {
            throw DataError("table " + std::to_string(table.number) + " repeats a code");
        }
        for (std::size_t i = 0; i < table.codes.size(); ++i) {
            codes_ << "    {" << Text(table.codes[i].code) << ", " << Text(table.codes[i].name)
                   << "},\n";
            code_order_ << order[i] << ",\n";
        }
    }

    // The pool as character literals: one long string literal would pass some compilers' limits.
    std::string PoolSource() const {
        std::string out;
        std::size_t column = 0;
        for (const char c : pool_) {
            char literal[8];
            const auto byte = static_cast<unsigned char>(c);
            if (c == '\'' || c == '\\') {
                std::snprintf(literal, sizeof literal, "'\\%c',", c);
            } else if (byte >= 0x20 && byte < 0x7f) {
                std::snprintf(literal, sizeof literal, "'%c',", c);
            } else {
                std::snprintf(literal, sizeof literal, "'\\x%02x',", byte);
            }
            out += literal;
            column += std::string_view(literal).size();
            if (column > 96) {
                out += '\n';
                column = 0;
            }
        }
        return out;
    }

    std::string Source() const {
        std::ostringstream out;
        out << "// Generated by embed_hl7_definitions from data/hl7-definitions.txt. Do not edit.\n"
               "#include \"hl7_definition_data.h\"\n\n"
               "namespace segvane::core::hl7_data {\n"
               "namespace {\n\n"
               "using namespace std::string_view_literals;\n\n"
               "constexpr char kText[] = {\n"
            << PoolSource() << "};\n\n"
            << "constexpr TextRow kTexts[] = {\n"
            << texts_.str() << "};\n\n"
            << "constexpr std::string_view kVersionNames[] = {\n"
            << version_names_.str() << "};\n\n"
            << "constexpr VersionRow kVersions[] = {\n"
            << versions_.str() << "};\n\n"
            << "constexpr NamedRow kSegments[] = {\n"
            << segments_.str() << "};\n\n"
            << "constexpr NamedRow kDataTypes[] = {\n"
            << data_types_.str() << "};\n\n"
            << "constexpr ElementRow kElements[] = {\n"
            << elements_.str() << "};\n\n"
            << "constexpr TableRow kTables[] = {\n"
            << tables_.str() << "};\n\n"
            << "constexpr CodeRow kCodes[] = {\n"
            << codes_.str() << "};\n\n"
            << "constexpr std::uint16_t kCodeOrder[] = {\n"
            << code_order_.str() << "};\n\n"
            << "constexpr DefinitionData kData{\n"
               "    std::string_view(kText, sizeof kText), kTexts, kVersionNames, kVersions,\n"
               "    kSegments, kDataTypes, kElements, kTables, kCodes, kCodeOrder};\n\n"
               "}  // namespace\n\n"
               "const DefinitionData& CompiledDefinitions() { return kData; }\n\n"
               "}  // namespace segvane::core::hl7_data\n";
        return out.str();
    }

    std::string pool_;
    std::map<std::string, unsigned> texts_by_value_;
    std::map<std::vector<Element>, std::size_t> element_lists_;
    std::size_t element_count_ = 0;
    std::size_t segment_count_ = 0;
    std::size_t data_type_count_ = 0;
    std::ostringstream texts_, version_names_, versions_, segments_, data_types_, elements_,
        tables_, codes_, code_order_;
};

}  // namespace

int main(int argc, char** argv) {
    return segvane::codegen::RunEmbedTool(
        argc, argv, "embed_hl7_definitions <hl7-definitions.txt> <output.cpp>",
        [](const std::string& data) {
            const Definitions definitions = Read(data);
            if (definitions.versions.empty() || definitions.tables.empty()) {
                throw DataError("no versions or no tables");
            }
            return Writer().Write(definitions);
        });
}
