#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/hl7_path.h"
#include "core/hl7_segment.h"
#include "core/table_text.h"
#include "core/text_encoding.h"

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
};

// The value a path selects in one segment, for a table: decoded where it is a leaf, as written
// otherwise (see Element); a field without a repetition in the path has each of its repetitions
// so read, joined by `join`. A path without occurrence names the segment's first occurrence.
void AppendTableValue(std::string& out, const Message& message, const Segment& segment,
                      const Path& path, std::string_view join);

// Writes messages as rows of a table, cells as UTF-8 text (see MessageTextEncoding).
class MessageTable {
public:
    explicit MessageTable(TableOptions options);

    // The header row: a "file" column when `withFile`, then one cell per column: `names[i]` when
    // given and not empty, else the path.
    void AppendHeader(std::string& out, const std::vector<std::string>& names, bool withFile) const;
    // Appends the message's rows, with a first cell `file` when it is not empty; gives their count.
    std::size_t AppendRows(std::string& out, const Message& message, std::string_view file);

    // The message's value for each column, decoded and not converted, as a row without `each`
    // holds them; valid until the next call.
    const std::vector<std::string>& MessageValues(const Message& message);

private:
    void FindSegments(const Message& message);
    void AppendRow(std::string& out, const Message& message, const Segment* eachSegment,
                   std::string_view file);

    TableOptions options_;
    // Per message, reused: the segment each column reads and the occurrences of `each`.
    std::vector<Segment> columnSegments_;
    std::vector<bool> columnFound_;
    std::vector<std::uint32_t> columnSeen_;
    std::vector<Segment> eachSegments_;
    std::string value_;
    std::vector<std::string> values_;
    std::string utf8_;
    TextEncoding encoding_ = TextEncoding::Utf8;
};

}  // namespace segvane::core
