/*
 * Builds CSV or TSV rows, or plain value lists, from HL7 messages, one value per column path, with
 * one row per occurrence of the `each` segment when `each` is set. The constructor gathers the
 * distinct segment names that the columns and `each` refer to, and for each name the highest field
 * any column reads. For each message, FindSegments walks the segments once to pick each column's
 * segment occurrence and collect the `each` segments. AppendRows, AppendRow and MessageValues then
 * read values through FieldsOf, which cuts each segment's fields at most once per message.
 * FindSegments must run first, because it resets that cut cache.
 */
#include "query/message_table.h"

#include <algorithm>

#include "hl7/hl7_element.h"
#include "hl7/hl7_message.h"
#include "query/utf8_output.h"

namespace segvane::core {

// Appends the value at path to out. Field 0 selects at segment level, and a field past the cut
// fields adds nothing. A present, non-leaf whole field (repetition and component both 0) is
// written one repetition at a time with join between them: two repetitions A and B with join ", "
// give "A, B".
void AppendTableValue(std::string& out, const Message& message, const Segment& segment,
                      const std::vector<ByteRange>& fields, const Path& path,
                      std::string_view join) {
    const Delimiters& delimiters = message.GetDelimiters();
    if (path.field == 0) {
        message.AppendValue(out, SelectElement(segment, path, delimiters));
        return;
    }
    // path.field counts from 1, and fields holds only as many fields as were cut for this segment
    // name, so a higher field is absent.
    if (path.field > fields.size()) return;
    const ByteRange field = fields[path.field - 1];
    const Element element = SelectInField(segment, field, path, delimiters);
    const bool wholeField = path.repetition == 0 && path.component == 0;
    if (!wholeField || element.leaf || !element.present) {
        message.AppendValue(out, element);
        return;
    }
    Path repetition = path;
    // Repetitions are numbered from 1, and the loop stops at the first one SelectInField reports
    // as not present.
    for (repetition.repetition = 1;; ++repetition.repetition) {
        const Element piece = SelectInField(segment, field, repetition, delimiters);
        if (!piece.present) break;
        if (repetition.repetition > 1) out.append(join);
        message.AppendValue(out, piece);
    }
}

// Sorting and removing duplicates gives each segment name one index, which columnName_ and
// eachName_ refer to. For columns PID-3 and PID-5 with each OBX, the names are {OBX, PID},
// fieldsNeeded_ is {0, 5} and eachName_ is 0.
MessageTable::MessageTable(TableOptions options) : options_(std::move(options)) {
    for (const Path& column : options_.columns) segmentNames_.push_back(column.segment);
    if (!options_.each.empty()) segmentNames_.push_back(options_.each);
    std::sort(segmentNames_.begin(), segmentNames_.end());
    segmentNames_.erase(std::unique(segmentNames_.begin(), segmentNames_.end()),
                        segmentNames_.end());
    fieldsNeeded_.assign(segmentNames_.size(), 0);
    // Built after the dedupe so that each view's index is its name's index in segmentNames_.
    segmentNameViews_.assign(segmentNames_.begin(), segmentNames_.end());
    const auto each = std::find(segmentNames_.begin(), segmentNames_.end(), options_.each);
    // SIZE_MAX marks "no each"; FindSegments compares segment indices against it.
    eachName_ =
        options_.each.empty() ? SIZE_MAX : static_cast<std::size_t>(each - segmentNames_.begin());
    for (const Path& column : options_.columns) {
        const auto name = std::find(segmentNames_.begin(), segmentNames_.end(), column.segment);
        const std::size_t index = static_cast<std::size_t>(name - segmentNames_.begin());
        columnName_.push_back(index);
        fieldsNeeded_[index] = std::max<std::size_t>(fieldsNeeded_[index], column.field);
    }
}

// The first flag is true only for the first cell written, so no separator goes before it. A column
// without a name, or with an empty one, is headed by its formatted path.
void MessageTable::AppendHeader(std::string& out, const std::vector<std::string>& names,
                                std::string_view leading) const {
    const std::size_t rowStart = out.size();
    const bool withLeading = !leading.empty();
    if (withLeading) AppendTableCell(out, leading, options_.format, true);
    for (std::size_t i = 0; i < options_.columns.size(); ++i) {
        const bool named = i < names.size() && !names[i].empty();
        AppendTableCell(out, named ? names[i] : FormatPath(options_.columns[i]), options_.format,
                        i == 0 && !withLeading);
    }
    EndTableRow(out, options_.format, rowStart);
}

// Columns whose segment occurrence is missing give empty strings. The returned vector is reused
// and overwritten by the next call.
const std::vector<std::string>& MessageTable::MessageValues(const Message& message) {
    FindSegments(message);
    values_.resize(options_.columns.size());
    for (std::size_t i = 0; i < options_.columns.size(); ++i) {
        values_[i].clear();
        if (columnFound_[i]) {
            AppendTableValue(values_[i], message, columnSegments_[i],
                             FieldsOf(message, columnSegments_[i], i), options_.columns[i],
                             options_.join);
        }
    }
    return values_;
}

// Returns the rows written, which is zero when `each` is set and the message has no such segment.
// encoding_ is reset so that an encoding detected for one message is not carried into the next.
std::size_t MessageTable::AppendRows(std::string& out, const Message& message,
                                     std::string_view leading) {
    FindSegments(message);
    encoding_ = options_.encoding;
    if (options_.each.empty()) {
        AppendRow(out, message, nullptr, leading);
        return 1;
    }
    for (const Segment& segment : eachSegments_) AppendRow(out, message, &segment, leading);
    return eachSegments_.size();
}

// Looks up the segment by offset among the cuts made for this message. Entries past cutsUsed_ are
// kept and reused so that their field vectors keep their storage. A cut reaches only fieldsNeeded_
// for the column's segment name.
const std::vector<ByteRange>& MessageTable::FieldsOf(const Message& message, const Segment& segment,
                                                     std::size_t column) {
    for (std::size_t i = 0; i < cutsUsed_; ++i) {
        if (cuts_[i].offset == segment.offset) return cuts_[i].fields;
    }
    if (cutsUsed_ == cuts_.size()) cuts_.emplace_back();
    Cut& cut = cuts_[cutsUsed_++];
    cut.offset = segment.offset;
    CutFields(segment, message.GetDelimiters(), cut.fields, fieldsNeeded_[columnName_[column]]);
    return cut.fields;
}

// Occurrences are counted per name in message order, and an occurrence of 0 counts as 1: a column
// with occurrence 2 on OBX takes the second OBX seen. A column keeps the first segment that
// matches.
void MessageTable::FindSegments(const Message& message) {
    cutsUsed_ = 0;
    const std::size_t n = options_.columns.size();
    columnSegments_.resize(n);
    columnFound_.assign(n, false);
    eachSegments_.clear();
    std::vector<std::uint32_t>& seen = occurrencesSeen_;
    seen.assign(segmentNames_.size(), 0);
    std::size_t found = 0;
    message.ForEachSegmentNamed(segmentNameViews_, [&](const Segment& segment, std::size_t name) {
        const std::uint32_t occurrence = ++seen[name];
        if (name == eachName_) eachSegments_.push_back(segment);
        for (std::size_t i = 0; i < n; ++i) {
            if (!columnFound_[i] && columnName_[i] == name &&
                occurrence == std::max<std::uint32_t>(options_.columns[i].occurrence, 1)) {
                columnSegments_[i] = segment;
                columnFound_[i] = true;
                ++found;
            }
        }
        // Without `each`, the rest of the message is of no use once every column has its segment.
        return eachName_ != SIZE_MAX || found < n;
    });
}

// Each cell is written in two steps. First, an empty cell writes only the separator. Then the
// value is decoded straight after it and kept if it is ASCII and needs no quoting. Otherwise it is
// cut back out, converted to UTF-8 if needed, and written again as a formatted cell.
void MessageTable::AppendRow(std::string& out, const Message& message, const Segment* eachSegment,
                             std::string_view leading) {
    const std::size_t rowStart = out.size();
    const bool withLeading = !leading.empty();
    if (withLeading) {
        utf8_.clear();
        AppendAsUtf8(utf8_, leading, TextEncoding::Utf8);
        AppendTableCell(out, utf8_, options_.format, true);
    }
    for (std::size_t i = 0; i < options_.columns.size(); ++i) {
        const Path& path = options_.columns[i];
        const Segment* segment = columnFound_[i] ? &columnSegments_[i] : nullptr;
        // In `each` mode, a column on the `each` segment with occurrence 0 reads from the current
        // `each` segment instead of the first occurrence.
        if (eachSegment != nullptr && path.occurrence == 0 && path.segment == options_.each) {
            segment = eachSegment;
        }
        // Most values are ASCII and need no quotes or escapes: decoded straight into the row, and
        // taken back out to be converted or escaped only when they need it.
        AppendTableCell(out, {}, options_.format, i == 0 && !withLeading);
        // A missing segment leaves the cell empty, with its separator already written.
        if (segment == nullptr) continue;
        const std::size_t cellStart = out.size();
        AppendTableValue(out, message, *segment, FieldsOf(message, *segment, i), path,
                         options_.join);
        const std::string_view written = std::string_view(out).substr(cellStart);
        const bool ascii = IsAscii(written);
        if (ascii && StandsAsIs(written, options_.format)) continue;
        value_.assign(written);
        out.resize(cellStart);
        std::string_view cell = value_;
        if (!ascii) {
            // Only a message with a byte past ASCII needs its encoding told.
            if (!encoding_) encoding_ = MessageTextEncoding(message.Bytes());
            utf8_.clear();
            AppendAsUtf8(utf8_, value_, *encoding_);
            cell = utf8_;
        }
        // first is true here because the separator was already written above.
        AppendTableCell(out, cell, options_.format, true);
    }
    EndTableRow(out, options_.format, rowStart);
}

}  // namespace segvane::core
