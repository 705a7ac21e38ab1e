#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "error/result.h"
#include "hl7/hl7_path.h"
#include "hl7/message_reader.h"
#include "query/field_stats.h"
#include "query/message_table.h"

namespace segvane::core {

class Message;
struct Element;

// A condition on a message: PATH=VALUE holds when one of the values the path selects in the
// message (unescaped, one per occurrence of its segment, an absent element giving an empty one)
// equals VALUE; PATH!=VALUE when none does.
struct Condition {
    Path path;
    bool equal = true;
    std::string value;
};

struct ParsedCondition {
    Condition condition;
    std::string error;  // empty when the text was a condition

    bool ok() const { return error.empty(); }
};

// Reads PATH=VALUE or PATH!=VALUE; the value is everything after the first '='.
ParsedCondition ParseCondition(std::string_view text);

// What a query writes for the messages that meet all its conditions.
struct QueryOptions {
    enum class Output {
        Values,    // one line per occurrence of the path's segment: the value at the path
        Messages,  // each message's bytes exactly as they stand in the stream
        Count,     // the number of messages, one line per stream
        Table,     // a header row, then rows of the `table` columns (see MessageTable)
        Json,      // one line of JSON per message (see AppendMessageJson)
        Stats,     // after the last stream, FieldStats of each of the `table` columns
    };
    Output output = Output::Values;
    Path path;                 // for Values
    bool raw = false;          // Values as written, not unescaped
    bool lineNumbers = false;  // Values lines start with "message:line:"
    std::vector<Condition> where;
    // A message longer than this is left out and reported (see MessageReader).
    std::size_t maxMessageBytes = MessageReader::kDefaultMaxMessageBytes;
    TableOptions table;    // for Table and Stats (its columns)
    std::size_t top = 10;  // Stats: the most frequent values shown
    // Table: the header names each column's path and, after a blank, its name in the standard
    // (in the version of the first message written).
    bool names = false;
};

// Output gathered in a large buffer and written to a stdio stream in blocks.
class OutputBuffer {
public:
    explicit OutputBuffer(std::FILE* stream);
    ~OutputBuffer();
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    std::string& Text() { return text_; }  // append here, then call MaybeFlush
    void MaybeFlush() {
        if (text_.size() >= kBlockBytes) Flush();
    }
    void Write(std::string_view bytes);
    // Writes what is gathered; false once any write has failed (WriteError then says why).
    bool Flush();
    // The first write that failed: Operation::Save on the output, which has no path.
    Error WriteError() const { return SystemError(error_, Operation::Save, ""); }

private:
    static constexpr std::size_t kBlockBytes = 64 * 1024;
    std::FILE* stream_;
    std::string text_;
    int error_ = 0;
};

// Runs a query over streams, one at a time, writing to one output.
class Query {
public:
    explicit Query(QueryOptions options);

    struct StreamResult {
        std::uint64_t selected = 0;           // messages that met the conditions
        std::uint64_t lines = 0;              // lines written (Values and Count)
        Result<void> read;                    // whether the stream was read to its end
        std::vector<SkippedMessage> skipped;  // messages left out for their size
    };
    // Reads a stream to its end. With a non-empty `label` (the file's name), every line written
    // for Values and Count starts with the label and a colon, every Table row with a cell of it,
    // and every Json object holds it as "file"; a read error names the stream by the label.
    StreamResult Run(std::FILE* stream, std::string_view label, OutputBuffer& out);
    // The same for a stream read by `read`, which feeds the reader the stream's bytes, finishes
    // it and tells whether the stream could be read to its end (ReadStream, ReadGzipStream).
    using StreamReading = std::function<Result<void>(MessageReader&)>;
    StreamResult Run(const StreamReading& read, std::string_view label, OutputBuffer& out);

    // Ends the output after the last stream: a table's header when no message made a row (with
    // a file column when `labelled`); the statistics over all streams.
    void Finish(OutputBuffer& out, bool labelled);

    // Whether a message meets all the conditions of `where`.
    bool Selects(const Message& message);

private:
    bool ValueEquals(const Message& message, const Element& element, std::string_view value);
    void WriteValue(const Message& message, const Element& element, OutputBuffer& out);
    void Write(const MessageRecord& record, const Message& message, std::string_view label,
               OutputBuffer& out, StreamResult& result);

    void WriteHeader(const Message* first, bool labelled, OutputBuffer& out);

    QueryOptions options_;
    MessageTable table_;
    std::vector<FieldStats> stats_;
    bool headerWritten_ = false;
    std::string scratch_;  // a piece of a value being unescaped, reused
};

}  // namespace segvane::core
