/*
 * Turns messages into table rows in which each column is a Path and each cell holds the value at
 * that path. For each message, FindSegments first picks the segment every column reads from, and
 * it collects every segment named by the "each" option when that is set. AppendRows then writes
 * one row per such segment, or a single row when no "each" name is set. Cell values are converted
 * to UTF-8 from the message's detected encoding. MessageValues instead returns the raw values of
 * one message.
 */
#include "core/message_table.h"

#include "core/hl7_element.h"
#include "core/hl7_message.h"
#include "core/utf8_output.h"

namespace segvane::core {

void AppendTableValue(std::string& out, const Message& message, const Segment& segment,
                      const Path& path, std::string_view join) {
    const Delimiters& delimiters = message.GetDelimiters();
    const Element element = SelectElement(segment, path, delimiters);
    // A path naming a whole field, with no repetition or component, of a present, non-leaf element
    // is written repetition by repetition.
    const bool wholeField = path.field != 0 && path.repetition == 0 && path.component == 0;
    if (!wholeField || element.leaf || !element.present) {
        message.AppendValue(out, element);
        return;
    }
    Path repetition = path;
    // Repetitions count from 1 until the first absent one; two repetitions A and B with join "; "
    // give "A; B".
    for (repetition.repetition = 1;; ++repetition.repetition) {
        const Element piece = SelectElement(segment, repetition, delimiters);
        if (!piece.present) break;
        if (repetition.repetition > 1) out.append(join);
        message.AppendValue(out, piece);
    }
}

MessageTable::MessageTable(TableOptions options) : options_(std::move(options)) {}

void MessageTable::AppendHeader(std::string& out, const std::vector<std::string>& names,
                                bool withFile) const {
    const std::size_t rowStart = out.size();
    // The last flag is true only for the first cell of a row.
    if (withFile) AppendTableCell(out, "file", options_.format, true);
    for (std::size_t i = 0; i < options_.columns.size(); ++i) {
        // A missing or empty name falls back to the column's formatted path.
        const bool named = i < names.size() && !names[i].empty();
        AppendTableCell(out, named ? names[i] : FormatPath(options_.columns[i]), options_.format,
                        i == 0 && !withFile);
    }
    EndTableRow(out, options_.format, rowStart);
}

// The returned vector is a member reused by the next call, and its values are not converted to
// UTF-8.
const std::vector<std::string>& MessageTable::MessageValues(const Message& message) {
    FindSegments(message);
    values_.resize(options_.columns.size());
    for (std::size_t i = 0; i < options_.columns.size(); ++i) {
        values_[i].clear();
        if (columnFound_[i]) {
            AppendTableValue(values_[i], message, columnSegments_[i], options_.columns[i],
                             options_.join);
        }
    }
    return values_;
}

std::size_t MessageTable::AppendRows(std::string& out, const Message& message,
                                     std::string_view file) {
    FindSegments(message);
    encoding_ = MessageTextEncoding(message.Bytes());
    // Without an "each" segment a message makes exactly one row.
    if (options_.each.empty()) {
        AppendRow(out, message, nullptr, file);
        return 1;
    }
    for (const Segment& segment : eachSegments_) AppendRow(out, message, &segment, file);
    // Zero when "each" is set but the message has no segment of that name.
    return eachSegments_.size();
}

// Each column takes the nth segment carrying its name, where an occurrence of 0 counts as 1; e.g.
// occurrence 2 for OBX skips the first OBX and takes the second, and later ones are passed over.
void MessageTable::FindSegments(const Message& message) {
    const std::size_t n = options_.columns.size();
    columnSegments_.resize(n);
    columnFound_.assign(n, false);
    columnSeen_.assign(n, 0);
    eachSegments_.clear();
    message.ForEachSegment([&](const Segment& segment) {
        if (!options_.each.empty() && segment.name == options_.each) {
            eachSegments_.push_back(segment);
        }
        for (std::size_t i = 0; i < n; ++i) {
            const Path& path = options_.columns[i];
            if (columnFound_[i] || segment.name != path.segment) continue;
            const std::uint32_t wanted = path.occurrence == 0 ? 1 : path.occurrence;
            if (++columnSeen_[i] != wanted) continue;
            columnSegments_[i] = segment;
            columnFound_[i] = true;
        }
    });
}

void MessageTable::AppendRow(std::string& out, const Message& message, const Segment* eachSegment,
                             std::string_view file) {
    const std::size_t rowStart = out.size();
    // The file cell is written only for a non-empty file name.
    const bool withFile = !file.empty();
    if (withFile) {
        utf8_.clear();
        AppendAsUtf8(utf8_, file, TextEncoding::Utf8);
        AppendTableCell(out, utf8_, options_.format, true);
    }
    for (std::size_t i = 0; i < options_.columns.size(); ++i) {
        const Path& path = options_.columns[i];
        const Segment* segment = columnFound_[i] ? &columnSegments_[i] : nullptr;
        // A column with no occurrence on the "each" segment reads the row's own segment, while a
        // column with an explicit occurrence stays fixed on every row.
        if (eachSegment != nullptr && path.occurrence == 0 && path.segment == options_.each) {
            segment = eachSegment;
        }
        value_.clear();
        if (segment != nullptr) AppendTableValue(value_, message, *segment, path, options_.join);
        utf8_.clear();
        AppendAsUtf8(utf8_, value_, encoding_);
        AppendTableCell(out, utf8_, options_.format, i == 0 && !withFile);
    }
    EndTableRow(out, options_.format, rowStart);
}

}  // namespace segvane::core
