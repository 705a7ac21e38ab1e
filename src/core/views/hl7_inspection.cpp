/*
 * Builds the Inspector's breakdown of an HL7 message and the facts shown for the caret.
 * TreeBuilder walks the segments and cuts each one at the field, repetition, component and
 * subcomponent delimiters into a flat node vector in which every row follows its parent. It runs
 * the light checks on each row as it is added, and a final reverse pass carries problem flags up.
 * FactsOf and CodeMeaning look up elements and codes in the version's definitions for both the
 * rows and InspectLocation. NodeAt maps a parsed Location back to a row through segmentOfLine and
 * each level's number.
 */
#include "views/hl7_inspection.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

#include "definitions/dictionary.h"
#include "hl7/header.h"
#include "hl7/hl7_escape.h"
#include "hl7/hl7_path.h"

namespace segvane::core {
namespace {

// The versions whose field names the panel's table holds.
constexpr std::array<std::string_view, 4> kPanelTableVersions{"2.1", "2.2", "2.3", "2.4"};

// Values longer than this are never looked up as codes: CodeMeaning and InspectLocation both skip
// them.
constexpr std::size_t kLongestCode = 64;

ElementFacts FactsOfDefinition(const ElementDefinition& definition) {
    return {true,
            std::string(definition.name),
            definition.data_type,
            definition.optionality,
            definition.length,
            definition.table};
}

// Calls f(number, range) for each piece of `range` cut at `delimiter`, numbered from 1.
template <typename F>
void ForEachPiece(std::string_view bytes, ByteRange range, char delimiter, F&& f) {
    // Example: "a|b|" cut at '|' gives (1,"a"), (2,"b") and (3, an empty range at the end). An
    // empty range gives one empty piece numbered 1.
    std::uint32_t number = 1;
    for (std::size_t begin = range.begin;; ++number) {
        const std::size_t hit = bytes.substr(begin, range.end - begin).find(delimiter);
        if (hit == std::string_view::npos) {
            f(number, ByteRange{begin, range.end});
            return;
        }
        f(number, ByteRange{begin, begin + hit});
        begin += hit + 1;
    }
}

bool Holds(std::string_view bytes, ByteRange range, char delimiter) {
    return bytes.substr(range.begin, range.size()).find(delimiter) != std::string_view::npos;
}

// One more than the number of delimiters, so "a^b^c" counts 3 and an empty range counts 1.
std::size_t PieceCount(std::string_view bytes, ByteRange range, char delimiter) {
    const std::string_view piece = bytes.substr(range.begin, range.size());
    return 1 + static_cast<std::size_t>(std::count(piece.begin(), piece.end(), delimiter));
}

// The number of bytes a cut value may take: `limit`, moved back out of a UTF-8 character.
std::size_t CellCut(std::string_view raw, std::size_t limit) {
    if (raw.size() <= limit) return raw.size();
    // Steps back over continuation bytes (10xxxxxx). For "abé" (61 62 C3 A9) with limit 3, raw[3]
    // is 0xA9, so the cut moves to 2 and stops at the lead 0xC3.
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(raw[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

// Builds the tree of one message, segment by segment.
class TreeBuilder {
public:
    TreeBuilder(const Message& message, std::string_view version, bool showEmpty,
                std::size_t maxRows)
        : maxRows_(maxRows),
          message_(message),
          bytes_(message.Bytes()),
          delimiters_(message.GetDelimiters()),
          version_(version),
          showEmpty_(showEmpty) {}

    InspectionTree Build() {
        // Each name is counted first so that only names met more than once are numbered: a lone
        // PID gets occurrence 0, two OBX get 1 and 2.
        std::map<std::string_view, std::uint32_t> totals;
        message_.ForEachSegment([&](const Segment& segment) { ++totals[segment.name]; });
        std::map<std::string_view, std::uint32_t> seen;
        message_.ForEachSegment([&](const Segment& segment) {
            const std::uint32_t occurrence = ++seen[segment.name];
            // The limit is checked once per segment. A segment started under the limit adds all
            // its rows, so the tree may end somewhat above maxRows.
            if (tree_.nodes.size() >= maxRows_) {
                ++tree_.segmentsLeftOut;
                return;
            }
            AddSegment(segment, totals[segment.name] > 1 ? occurrence : 0);
        });
        // Rows come after their parents: one pass from the end marks every row above a problem.
        for (auto node = tree_.nodes.rbegin(); node != tree_.nodes.rend(); ++node) {
            // Every parent's index is below its children's, so the reverse walk reaches a child
            // before its parent and a leaf's flag climbs to the root in one pass.
            if (node->parent >= 0 && (node->problemBelow || !node->problems.empty())) {
                tree_.nodes[node->parent].problemBelow = true;
            }
        }
        return std::move(tree_);
    }

private:
    void AddSegment(const Segment& segment, std::uint32_t occurrence) {
        // The table grows before an empty segment returns, so even a hidden segment's line has an
        // entry, -1.
        if (tree_.segmentOfLine.size() <= segment.lineIndex) {
            tree_.segmentOfLine.resize(segment.lineIndex + 1, -1);
        }
        if (segment.text.empty() && !showEmpty_) return;
        Path path;
        path.segment = std::string(segment.name);
        path.occurrence = occurrence;
        const ByteRange range{segment.offset, segment.offset + segment.text.size()};
        // A name met once still numbers its row 1.
        const int node = Add(Level::Segment, occurrence == 0 ? 1 : occurrence, path, range, -1);
        tree_.segmentOfLine[segment.lineIndex] = node;
        const std::optional<SegmentDefinition> definition = FindSegment(version_, segment.name);
        // Segments with no name or starting with 'Z' are not reported when undefined.
        if (!definition && !segment.name.empty() && segment.name.front() != 'Z') {
            tree_.nodes[node].problems.push_back("Segment " + path.segment + " is not defined in " +
                                                 std::string(version_));
        }
        // Fields count from 1, so field - 1 indexes the definition. A field past the definition's
        // end is never required.
        const auto required = [&](std::uint32_t field) {
            return definition && field <= definition->fields.size() &&
                   definition->fields[field - 1].optionality == Optionality::kRequired;
        };
        // Ends as the last field number seen: 0 for a segment without fields.
        std::uint32_t fields = 0;
        ForEachField(segment, [&](std::uint32_t field, ByteRange fieldRange) {
            fields = field;
            AddField(segment, path, field, fieldRange, required(field), node);
        });
        // Required fields past the segment's end are missing too.
        const std::size_t end = range.end;
        // Example: a definition of 10 fields and a segment with 4. Each of fields 5 to 10 that is
        // required gets a zero-width range at the segment's end and so a "Required field is empty"
        // row.
        for (std::uint32_t field = fields + 1; definition && field <= definition->fields.size();
             ++field) {
            if (required(field)) AddField(segment, path, field, {end, end}, true, node);
        }
    }

    // Calls f(field, range) for every field of a segment; MSH-1 is the separator itself.
    template <typename F>
    void ForEachField(const Segment& segment, F&& f) {
        // In a header segment the byte after the name is MSH-1, and piece n is MSH-n
        // ("MSH|^~\&|X": piece 2 "^~\&" is MSH-2). In other segments piece 1 is the name and piece
        // n is field n - 1.
        const std::size_t base = segment.offset;
        const ByteRange text{base, base + segment.text.size()};
        if (segment.header) {
            // Fewer than four bytes leave no separator byte, so such a header segment gets no
            // field rows.
            if (segment.text.size() < 4) return;
            f(1, ByteRange{base + 3, base + 4});
        }
        ForEachPiece(bytes_, text, delimiters_.field, [&](std::uint32_t piece, ByteRange range) {
            if (piece > 1) f(segment.header ? piece : piece - 1, range);
        });
    }

    void AddField(const Segment& segment, Path path, std::uint32_t field, ByteRange range,
                  bool required, int parent) {
        path.field = field;
        const bool empty = range.empty();
        if (empty && !showEmpty_ && !required) return;
        const int node = Add(Level::Field, field, path, range, parent);
        if (required && empty) tree_.nodes[node].problems.push_back("Required field is empty");
        // The first two fields of a header segment hold the delimiters themselves, so cutting them
        // would split the encoding characters.
        if (segment.header && field <= 2) return;  // the encoding characters are never split
        AddRepetitions(path, range, node);
    }

    void AddRepetitions(const Path& path, ByteRange range, int fieldNode) {
        // Without a repetition separator no repetition rows are made: the components hang straight
        // off the field row.
        const bool several = PieceCount(bytes_, range, delimiters_.repetition) > 1;
        ForEachPiece(bytes_, range, delimiters_.repetition, [&](std::uint32_t n, ByteRange piece) {
            Path repetition = path;
            int parent = fieldNode;
            if (several) {
                repetition.repetition = n;
                parent = Add(Level::Repetition, n, repetition, piece, fieldNode);
                // A hidden empty repetition takes its components with it.
                if (parent < 0) return;
            }
            AddComponents(repetition, piece, parent);
        });
    }

    void AddComponents(const Path& path, ByteRange range, int parent) {
        // Component rows are made only when there are several. The path still holds component 1
        // for a single component, so its subcomponent rows get paths one level deeper than the
        // rows above them.
        const bool several = PieceCount(bytes_, range, delimiters_.component) > 1;
        ForEachPiece(bytes_, range, delimiters_.component, [&](std::uint32_t n, ByteRange piece) {
            Path component = path;
            component.component = n;
            const int node = several ? Add(Level::Component, n, component, piece, parent) : parent;
            if (node >= 0) AddSubcomponents(component, piece, node);
        });
    }

    void AddSubcomponents(const Path& path, ByteRange range, int parent) {
        // A piece with no subcomponent separator adds nothing.
        if (PieceCount(bytes_, range, delimiters_.subcomponent) < 2) return;
        ForEachPiece(bytes_, range, delimiters_.subcomponent,
                     [&](std::uint32_t n, ByteRange piece) {
                         Path subcomponent = path;
                         subcomponent.subcomponent = n;
                         Add(Level::Subcomponent, n, subcomponent, piece, parent);
                     });
    }

    // Falls through from the row's level downward and checks the delimiters of every lower level.
    // A field is a leaf only when it holds no repetition, component or subcomponent separator.
    bool IsLeaf(Level level, ByteRange range) const {
        switch (level) {
            case Level::Segment:
                return false;
            case Level::Field:
                if (Holds(bytes_, range, delimiters_.repetition)) return false;
                [[fallthrough]];
            case Level::Repetition:
                if (Holds(bytes_, range, delimiters_.component)) return false;
                [[fallthrough]];
            case Level::Component:
                return !Holds(bytes_, range, delimiters_.subcomponent);
            case Level::Subcomponent:
                break;
        }
        return true;
    }

    // A row for an element; -1 when it is empty and empty elements are hidden.
    int Add(Level level, std::uint32_t number, const Path& path, ByteRange range, int parent) {
        // Segment and field rows are always made. Hiding empty fields is left to AddField, which
        // keeps required ones.
        if (level != Level::Segment && range.empty() && !showEmpty_ && level != Level::Field) {
            return -1;
        }
        InspectionNode node;
        node.level = level;
        node.number = number;
        node.path = FormatPath(path);
        node.facts = FactsOf(version_, path);
        node.range = range;
        node.parent = parent;
        // Segment rows get no value and no checks.
        if (level != Level::Segment) Describe(node, path);
        const int index = static_cast<int>(tree_.nodes.size());
        (parent < 0 ? tree_.roots : tree_.nodes[parent].children).push_back(index);
        tree_.nodes.push_back(std::move(node));
        return index;
    }

    // The value, its code's name and what the checks find.
    void Describe(InspectionNode& node, const Path& path) {
        const std::string_view raw = bytes_.substr(node.range.begin, node.range.size());
        // MSH-1 and MSH-2 are never unescaped: their bytes are the delimiters, the escape
        // character among them.
        const bool encodingField = path.segment == "MSH" && path.field <= 2;
        const bool leaf = !encodingField && IsLeaf(node.level, node.range);
        node.leaf = leaf;
        if (leaf) {
            // The cut is first moved off a UTF-8 character and then passed through SafeUnescapeCut
            // with the escape character, and only the bytes before it are unescaped.
            const std::size_t cut =
                SafeUnescapeCut(raw, CellCut(raw, InspectionTree::kCellBytes), delimiters_.escape);
            node.value = Unescape(raw.substr(0, cut), delimiters_);
            node.valueCut = cut < raw.size();
        } else {
            const std::size_t cut = CellCut(raw, InspectionTree::kCellBytes);
            node.value = std::string(raw.substr(0, cut));
            node.valueCut = cut < raw.size();
        }
        const ElementFacts& facts = node.facts;
        // Only whole leaf values are looked up as codes.
        if (leaf && !node.valueCut) node.codeName = CodeMeaning(facts.table, node.value);

        // A repeating field's length holds for each repetition, not for all together.
        const bool measured = node.level != Level::Field || path.repetition != 0 ||
                              !Holds(bytes_, node.range, delimiters_.repetition);
        // For an uncut leaf this is the unescaped value's size; otherwise it is the raw byte
        // count.
        const std::size_t length = leaf && !node.valueCut ? node.value.size() : raw.size();
        // A length of 0 means the definitions give no limit.
        if (facts.length > 0 && measured && length > static_cast<std::size_t>(facts.length)) {
            node.problems.push_back("Longer than the standard allows: " + std::to_string(length) +
                                    " bytes, at most " + std::to_string(facts.length));
        }
        // Only MSH-2's field row is checked, and DeclaresMultibyteCharacters reads the message up
        // to MSH-2's end.
        if (path.segment == "MSH" && path.field == 2 && node.level == Level::Field &&
            DeclaresMultibyteCharacters(bytes_.substr(0, node.range.end))) {
            node.problems.push_back(
                "Holds a character of several bytes: each of its bytes is read as a delimiter");
        }
        // Two double quotes, HL7's null value, is not checked as a code.
        const bool nullValue = node.value == "\"\"";
        // A table whose codes the definitions do not list is skipped, so only listed tables report
        // unknown codes.
        if (leaf && facts.dataType == "ID" && facts.table != 0 && !node.value.empty() &&
            !nullValue && !node.valueCut && !TableCodes(facts.table).empty() &&
            !CodeName(facts.table, node.value)) {
            std::string problem =
                "\"" + node.value + "\" is not a code of table " + TableNumberText(facts.table);
            if (const std::string_view table = TableName(facts.table); !table.empty()) {
                problem.append(" (").append(table).append(")");
            }
            node.problems.push_back(std::move(problem));
        }
    }

    // Compared with the row count before each segment.
    std::size_t maxRows_;
    const Message& message_;
    // The whole message: every ByteRange of a row indexes into it.
    std::string_view bytes_;
    Delimiters delimiters_;
    std::string_view version_;
    bool showEmpty_;
    // Moved out by Build, so each builder builds one tree.
    InspectionTree tree_;
};

}  // namespace

ElementFacts FactsOf(std::string_view version, const Path& path) {
    // Field 0 names the segment: only defined and name are filled.
    if (path.field == 0) {
        const std::optional<SegmentDefinition> segment = FindSegment(version, path.segment);
        if (!segment) return {};
        ElementFacts facts;
        facts.defined = true;
        facts.name = std::string(segment->name);
        return facts;
    }
    const std::optional<ElementDefinition> definition =
        DescribeElement(version, path.segment, static_cast<int>(path.field),
                        static_cast<int>(path.component), static_cast<int>(path.subcomponent));
    // An undefined element keeps default facts with defined false, but the panel name below can
    // still fill in its name.
    ElementFacts facts = definition ? FactsOfDefinition(*definition) : ElementFacts{};
    const bool panelVersion = std::find(kPanelTableVersions.begin(), kPanelTableVersions.end(),
                                        version) != kPanelTableVersions.end();
    // Only field-level paths in the listed versions qualify. For example version "2.3" and PID-5
    // look up "2.3PID.5".
    if (path.component == 0 && panelVersion) {
        std::string name =
            LookupFieldName(std::string(version) + path.segment + "." + std::to_string(path.field));
        if (!name.empty()) facts.name = std::move(name);
    }
    return facts;
}

std::string CodeMeaning(int table, std::string_view value) {
    // Table 0 means the element is not coded.
    if (table == 0 || value.empty() || value.size() > kLongestCode) return {};
    const std::optional<std::string_view> name = CodeName(table, value);
    return name ? std::string(*name) : std::string();
}

InspectedElement InspectAt(const Message& message, std::size_t offset, std::string_view version) {
    return InspectLocation(message, message.At(offset), version);
}

InspectedElement InspectLocation(const Message& message, const Location& location,
                                 std::string_view version) {
    InspectedElement inspected;
    // An unfound location gives default facts with found false.
    if (!location.found) return inspected;
    inspected.found = true;
    inspected.path = location.PathTo(location.level);
    inspected.pathText = FormatPath(inspected.path);
    const bool segmentLevel = location.level == Level::Segment;
    // A segment is never a leaf, whatever the location says.
    inspected.element = {true, location.At(location.level).range, !segmentLevel && location.leaf};
    inspected.facts = FactsOf(version, inspected.path);
    // The length is checked before the value is read, so long values are never extracted.
    if (inspected.element.leaf && inspected.element.range.size() <= kLongestCode) {
        inspected.codeName = CodeMeaning(inspected.facts.table, message.Value(inspected.element));
    }
    return inspected;
}

std::string CaretLineText(const InspectedElement& inspected) {
    if (!inspected.found) return {};
    if (inspected.facts.name.empty()) return inspected.pathText;
    return inspected.pathText + "  " + inspected.facts.name;
}

std::string TooltipText(const InspectedElement& inspected) {
    std::string text = CaretLineText(inspected);
    if (!inspected.facts.dataType.empty()) {
        text.append("\nData type: ").append(inspected.facts.dataType);
    }
    if (!inspected.codeName.empty()) text.append("\nMeaning: ").append(inspected.codeName);
    return text;
}

int InspectionTree::NodeAt(const Location& location) const {
    // A line beyond the table, or a hidden segment's line, gives -1.
    if (!location.found || location.segment.lineIndex >= segmentOfLine.size()) return -1;
    int node = segmentOfLine[location.segment.lineIndex];
    if (node < 0) return -1;
    // Goes down one level at a time by number. Where no child matches (a single repetition has no
    // row of its own, or an empty element is hidden), the node stays put, so the deepest existing
    // row is returned.
    for (Level level : {Level::Field, Level::Repetition, Level::Component, Level::Subcomponent}) {
        if (level > location.level) break;
        const std::uint32_t number = location.At(level).number;
        for (int child : nodes[node].children) {
            if (nodes[child].level == level && nodes[child].number == number) {
                node = child;
                break;
            }
        }
    }
    return node;
}

InspectionTree BuildInspectionTree(const Message& message, std::string_view version, bool showEmpty,
                                   std::size_t maxRows) {
    // The builder is a temporary: its tree is moved out and returned.
    return TreeBuilder(message, version, showEmpty, maxRows).Build();
}

}  // namespace segvane::core
