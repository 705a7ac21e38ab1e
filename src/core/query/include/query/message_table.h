#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hl7/hl7_path.h"
#include "hl7/hl7_segment.h"
#include "query/table_text.h"
#include "text/text_encoding.h"

namespace segvane::core {

class Message;

// What a table of messages holds: one column per path, one row per message (or per occurrence of
// the `each` segment).
struct TableOptions {
    std::vector<Path> columns;
    // Empty: one row per message. Else one row per occurrence of this segment; a column of this
    // segment without an occurrence of its own takes the row's occurrence; a message without
    // the segment has no row.
    std::string each;
    std::string join = "~";  // between a field's repetitions
    TableFormat format = TableFormat::Csv;
    // The encoding of every message (a file's, as the window knows it); none: each message's
    // own, as MessageTextEncoding tells it.
    std::optional<TextEncoding> encoding;
};

// The value a path selects in one segment, for a table: decoded where it is a leaf, as written
// otherwise (see Element); a field without a repetition in the path has each of its repetitions
// so read, joined by `join`. `fields` are the segment's, as CutFields gives them.
void AppendTableValue(std::string& out, const Message& message, const Segment& segment,
                      const std::vector<ByteRange>& fields, const Path& path,
                      std::string_view join);

// Writes messages as rows of a table, cells as UTF-8 text (see MessageTextEncoding).
class MessageTable {
public:
    explicit MessageTable(TableOptions options);
    // Not copied: segmentNameViews_ look into segmentNames_ (a move keeps them where they are).
    MessageTable(const MessageTable&) = delete;
    MessageTable& operator=(const MessageTable&) = delete;
    MessageTable(MessageTable&&) = default;
    MessageTable& operator=(MessageTable&&) = default;

    // The header row: a column named `leading` first when it is not empty (the file's name, the
    // message's number...), then one cell per column: `names[i]` when given and not empty, else
    // the path.
    void AppendHeader(std::string& out, const std::vector<std::string>& names,
                      std::string_view leading = {}) const;
    // Appends the message's rows, with a first cell `leading` (UTF-8) when it is not empty; gives
    // their count.
    std::size_t AppendRows(std::string& out, const Message& message, std::string_view leading = {});

    // The message's value for each column, decoded and not converted, as a row without `each`
    // holds them; valid until the next call.
    const std::vector<std::string>& MessageValues(const Message& message);

private:
    void FindSegments(const Message& message);
    // The fields of a column's segment that the columns read, cut once per message.
    const std::vector<ByteRange>& FieldsOf(const Message& message, const Segment& segment,
                                           std::size_t column);
    void AppendRow(std::string& out, const Message& message, const Segment* eachSegment,
                   std::string_view leading);

    TableOptions options_;
    // Per message, reused: the segment each column reads and the occurrences of `each`.
    std::vector<Segment> columnSegments_;
    std::vector<bool> columnFound_;
    std::vector<std::string> segmentNames_;           // of the columns and `each`, once each
    std::vector<std::size_t> columnName_;             // each column's segment in segmentNames_
    std::vector<std::size_t> fieldsNeeded_;           // per segment name: the highest field read
    std::vector<std::string_view> segmentNameViews_;  // of segmentNames_
    std::size_t eachName_ = SIZE_MAX;                 // `each` in segmentNames_
    std::vector<std::uint32_t> occurrencesSeen_;      // per segment name, in the message so far
    std::vector<Segment> eachSegments_;
    struct Cut {
        std::size_t offset = 0;  // the segment's, in the message
        std::vector<ByteRange> fields;
    };
    std::vector<Cut> cuts_;  // the first cutsUsed_ are this message's
    std::size_t cutsUsed_ = 0;
    std::string value_;
    std::vector<std::string> values_;
    std::string utf8_;
    std::optional<TextEncoding> encoding_;  // the message's, once a value needs it
};

}  // namespace segvane::core
