/*
 * Runs a query over a stream of HL7 messages. Run feeds a MessageReader and drops oversized
 * messages into the result. Each message that passes every condition goes to Write, which produces
 * counts, raw messages, table rows, stats, JSON or one line per selected value. All output passes
 * through OutputBuffer, which batches small writes and keeps the first write error.
 */
#include "query/hl7_query.h"

#include <cerrno>
#include <charconv>

#include "definitions/hl7_describe.h"
#include "hl7/hl7_message.h"
#include "hl7/one_line_value.h"
#include "query/message_json.h"

namespace segvane::core {
namespace {

void AppendNumber(std::string& out, std::uint64_t number) {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, written.ptr);
}

}  // namespace

// "PID-5!=X" gives path PID-5, equal false and value "X". "PID-5=" gives an empty value, and text
// with no '=' at all is an error.
ParsedCondition ParseCondition(std::string_view text) {
    ParsedCondition parsed;
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        parsed.error = "expected PATH=VALUE or PATH!=VALUE";
        return parsed;
    }
    const bool unequal = equals > 0 && text[equals - 1] == '!';
    ParsedPath path = ParsePath(text.substr(0, unequal ? equals - 1 : equals));
    if (!path.ok()) {
        parsed.error = std::move(path.error);
        return parsed;
    }
    parsed.condition = {std::move(path.path), !unequal, std::string(text.substr(equals + 1))};
    return parsed;
}

OutputBuffer::OutputBuffer(std::FILE* stream) : stream_(stream) {
    // Room for two blocks, so a block appended after the text is near one block long rarely needs
    // a reallocation.
    text_.reserve(2 * kBlockBytes);
}

OutputBuffer::~OutputBuffer() {
    Flush();
}

void OutputBuffer::Write(std::string_view bytes) {
    // A small write is buffered. A large one first flushes what is buffered, so the bytes still go
    // out in order.
    if (bytes.size() < kBlockBytes) {
        text_.append(bytes);
        MaybeFlush();
        return;
    }
    // Large blocks go out as they stand instead of through the buffer.
    Flush();
    if (error_ == 0 && std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) {
        error_ = errno != 0 ? errno : EIO;
    }
}

bool OutputBuffer::Flush() {
    // Once error_ is set nothing more is written, but the text is still cleared, so the buffer
    // does not keep growing after a failure.
    if (error_ == 0 && !text_.empty()) {
        errno = 0;
        if (std::fwrite(text_.data(), 1, text_.size(), stream_) != text_.size() ||
            std::fflush(stream_) != 0) {
            error_ = errno != 0 ? errno : EIO;
        }
    }
    text_.clear();
    return error_ == 0;
}

Query::Query(QueryOptions options) : options_(std::move(options)), table_(options_.table) {
    if (options_.output == QueryOptions::Output::Stats) {
        for (std::size_t i = 0; i < options_.table.columns.size(); ++i) {
            // One FieldStats for each table column, at the same index, which Write relies on when
            // it passes values[i] to stats_[i].
            stats_.emplace_back(FieldStats::kExactLimit, options_.top);
        }
    }
}

void Query::Finish(OutputBuffer& out, bool labelled) {
    for (std::size_t i = 0; i < stats_.size(); ++i) {
        stats_[i].AppendReport(out.Text(), FormatPath(options_.table.columns[i]));
        out.MaybeFlush();
    }
    // With no selected message the header is still written, so an empty result still has its
    // column names.
    if (options_.output == QueryOptions::Output::Table && !headerWritten_) {
        WriteHeader(nullptr, labelled, out);
    }
}

void Query::WriteHeader(const Message* first, bool labelled, OutputBuffer& out) {
    headerWritten_ = true;
    std::vector<std::string> names;
    if (options_.names) {
        // The version of the first message; without one, the latest the definitions hold.
        std::string version =
            first != nullptr ? first->Value(first->Select(Path{"MSH", 0, 12, 0, 1, 0})) : "";
        for (const Path& column : options_.table.columns) {
            const std::string path = FormatPath(column);
            DescribedLines described = Describe(version, path);
            // When the lookup reports usage, it is tried again against 2.7.1.
            if (described.usage) described = Describe("2.7.1", path);
            std::string name = path;
            if (described.error.empty() && described.lines.size() == 1) {
                const std::string& line = described.lines.front();
                const std::size_t tab = line.find('\t');
                // Appends the second tab-separated column of the single description line, so for
                // example "PID-5" becomes "PID-5 " followed by that column.
                name += ' ' + line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
            }
            names.push_back(std::move(name));
        }
    }
    table_.AppendHeader(out.Text(), names, labelled ? "file" : "");
    out.MaybeFlush();
}

Query::StreamResult Query::Run(std::FILE* stream, std::string_view label, OutputBuffer& out) {
    return Run(
        [stream, label](MessageReader& reader) {
            return ReadStream(stream, reader, std::string(label));
        },
        label, out);
}

Query::StreamResult Query::Run(const StreamReading& read, std::string_view label,
                               OutputBuffer& out) {
    StreamResult result;
    MessageReader reader([&](const MessageRecord& record) {
        const Message message(record.bytes, record.lines);
        // Only messages that pass every condition are counted and written.
        if (!Selects(message)) return;
        ++result.selected;
        Write(record, message, label, out, result);
    });
    reader.SetMaxMessageBytes(options_.maxMessageBytes, [&result](const SkippedMessage& skipped) {
        result.skipped.push_back(skipped);
    });
    result.read = read(reader);
    if (options_.output == QueryOptions::Output::Count) {
        std::string& text = out.Text();
        // With a label, the count reads like "file:12"; without one it is the bare number.
        if (!label.empty()) text.append(label).append(1, ':');
        AppendNumber(text, result.selected);
        text += '\n';
        ++result.lines;
        out.MaybeFlush();
    }
    return result;
}

bool Query::Selects(const Message& message) {
    for (const Condition& condition : options_.where) {
        bool equal = false;
        message.ForEachSelected(condition.path,
                                [&](const Segment&, std::uint32_t, const Element& element) {
                                    equal = equal || ValueEquals(message, element, condition.value);
                                });
        // A condition with = holds when any selected element equals the value. One with != holds
        // when none does, which includes a message where the path selects nothing.
        if (equal != condition.equal) return false;
    }
    return true;
}

// Compares the decoded value piece by piece against the expected value without building it whole.
// The expected value "ABC" against pieces "AB" and "C" matches; "AB" alone fails the final check
// that at reached the end.
bool Query::ValueEquals(const Message& message, const Element& element, std::string_view value) {
    std::size_t at = 0;
    bool equal = true;
    message.ForEachValuePiece(element, false, scratch_, [&](std::string_view piece) {
        equal =
            equal && piece.size() <= value.size() - at && value.substr(at, piece.size()) == piece;
        at += equal ? piece.size() : 0;
    });
    return equal && at == value.size();
}

void Query::WriteValue(const Message& message, const Element& element, OutputBuffer& out) {
    std::string& text = out.Text();
    // Raw output, and any element that is not a leaf, is written piece by piece through Write, so
    // a large value goes out without being buffered.
    if (options_.raw || !element.leaf) {
        message.ForEachValuePiece(element, true, scratch_,
                                  [&out](std::string_view piece) { out.Write(piece); });
        return;
    }
    // A value of up to one piece is decoded in place. If it holds a control byte it is copied to
    // scratch_ and rewritten as one line.
    if (element.range.size() <= Message::kValuePieceBytes) {
        // Most values hold no control byte: decoded straight into the output, rewritten only
        // when one turns up.
        const std::size_t start = text.size();
        message.AppendValue(text, element);
        if (!HasControlByte(std::string_view(text).substr(start))) return;
        scratch_.assign(text, start);
        text.resize(start);
        AppendOneLine(text, scratch_);
        return;
    }
    // Longer values are made one line piece by piece, with a flush check after each piece so the
    // buffer stays small.
    message.ForEachValuePiece(element, false, scratch_, [&](std::string_view piece) {
        AppendOneLine(text, piece);
        out.MaybeFlush();
    });
}

void Query::Write(const MessageRecord& record, const Message& message, std::string_view label,
                  OutputBuffer& out, StreamResult& result) {
    switch (options_.output) {
        case QueryOptions::Output::Count:
            return;
        case QueryOptions::Output::Messages:
            out.Write(record.bytes);
            return;
        case QueryOptions::Output::Table:
            if (!headerWritten_) WriteHeader(&message, !label.empty(), out);
            result.lines += table_.AppendRows(out.Text(), message, label);
            out.MaybeFlush();
            return;
        case QueryOptions::Output::Stats: {
            // values holds one entry for each table column, in column order, matching stats_.
            const std::vector<std::string>& values = table_.MessageValues(message);
            for (std::size_t i = 0; i < stats_.size(); ++i) stats_[i].Add(values[i]);
            return;
        }
        case QueryOptions::Output::Json:
            AppendMessageJson(out.Text(), message, {label, record.number, record.firstLine});
            ++result.lines;
            out.MaybeFlush();
            return;
        case QueryOptions::Output::Values:
            break;
    }
    std::string& text = out.Text();
    // One output line for each selected element, as optional "label:", optional "message
    // number:line:", then the value; the line number is the message's first line plus the
    // segment's index.
    message.ForEachSelected(options_.path,
                            [&](const Segment& segment, std::uint32_t, const Element& element) {
                                if (!label.empty()) text.append(label).append(1, ':');
                                if (options_.lineNumbers) {
                                    AppendNumber(text, record.number);
                                    text += ':';
                                    AppendNumber(text, record.firstLine + segment.lineIndex);
                                    text += ':';
                                }
                                WriteValue(message, element, out);
                                text += '\n';
                                ++result.lines;
                                out.MaybeFlush();
                            });
}

}  // namespace segvane::core
