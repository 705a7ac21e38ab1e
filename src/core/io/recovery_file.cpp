/*
 * Writes and reads a line-based recovery format: a header of keyword lines (magic, form, counted
 * path, encoding, target, optional base stamp, "body"), then for the whole form a counted text
 * closed by "\nend\n", then any number of encoding lines and counted edit records. FormatHeader,
 * WholeEnd, FormatEdit and FormatEncoding produce the pieces, and ParseRecovery reads them back
 * through Reader and ParseHeader. ApplyEdits replays the edits on a base text with SplitText, and
 * RestoreSaveTarget rebuilds the save target from the stored action.
 */
#include "io/recovery_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "text/message_view.h"

namespace segvane::core {
namespace {

// Written with its LF; ParseHeader compares the first line against it without the LF.
constexpr std::string_view kMagic = "segvane-recovery 1\n";
// Must follow the whole text exactly, so a file cut short inside the text is rejected.
constexpr std::string_view kWholeEnd = "\nend\n";

// These names are stored in files: changing one makes files already written unreadable.
constexpr std::array<std::pair<SaveAction, std::string_view>, 5> kTargets{{
    {SaveAction::Write, "write"},
    {SaveAction::ConfirmListing, "confirm-listing"},
    {SaveAction::AskForName, "ask-for-name"},
    {SaveAction::RefuseUnread, "refuse-unread"},
    {SaveAction::RefusePartial, "refuse-partial"},
}};
constexpr std::array<std::pair<TextEncoding, std::string_view>, 2> kEncodings{{
    {TextEncoding::Windows1252, "windows-1252"},
    {TextEncoding::Utf8, "utf-8"},
}};

// Linear search; a value missing from the table gives an empty name, and an empty word after a
// keyword is not parsed back by ValueOf.
template <class Table, class Value>
std::string_view NameOf(const Table& table, Value value) {
    for (const auto& [v, name] : table) {
        if (v == value) return name;
    }
    return {};
}

template <class Table, class Value>
bool ValueOf(const Table& table, std::string_view name, Value& value) {
    for (const auto& [v, n] : table) {
        if (n == name) {
            value = v;
            return true;
        }
    }
    return false;
}

std::string Number(std::uint64_t n) {
    return std::to_string(n);
}

// Reads a recovery file front to back: lines of words, and counted runs of bytes.
class Reader {
public:
    // Holds only a view: the bytes must outlive the Reader.
    explicit Reader(std::string_view bytes) : rest_(bytes) {}

    bool AtEnd() const { return rest_.empty(); }
    // The next line without its LF; false when no whole line is left.
    bool Line(std::string_view& line) {
        // A last fragment without LF is left in place and reported as no line.
        const std::size_t end = rest_.find('\n');
        if (end == std::string_view::npos) return false;
        line = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        return true;
    }
    // A line "keyword n1 n2 ...": the numbers after the keyword.
    template <std::size_t N>
    bool Numbers(std::string_view line, std::string_view keyword,
                 std::array<std::uint64_t, N>& numbers) {
        if (!line.starts_with(keyword)) return false;
        line.remove_prefix(keyword.size());
        for (std::uint64_t& n : numbers) {
            if (!line.starts_with(' ')) return false;
            line.remove_prefix(1);
            const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), n);
            if (error != std::errc()) return false;
            line.remove_prefix(static_cast<std::size_t>(end - line.data()));
        }
        return line.empty();
    }
    // count bytes, then the given end.
    bool Bytes(std::uint64_t count, std::string_view end, std::string& into) {
        // Checks count before subtracting so the size arithmetic cannot wrap; on failure nothing
        // is consumed.
        if (count > rest_.size() || rest_.size() - count < end.size() ||
            rest_.substr(count, end.size()) != end) {
            return false;
        }
        into.assign(rest_.substr(0, count));
        rest_.remove_prefix(count + end.size());
        return true;
    }

private:
    std::string_view rest_;
};

// Takes the rest of the line after "keyword " as it is, spaces included; the bare keyword fails.
bool Word(std::string_view line, std::string_view keyword, std::string_view& word) {
    if (!line.starts_with(keyword) || line.size() <= keyword.size() ||
        line[keyword.size()] != ' ') {
        return false;
    }
    word = line.substr(keyword.size() + 1);
    return true;
}

// The lines must come in this order. The path is stored as a byte count and bytes, so it may hold
// any byte, LF included. If the line after target is not a base line, it must already be "body".
bool ParseHeader(Reader& reader, RecoveryHeader& header) {
    std::string_view line;
    std::string_view word;
    std::array<std::uint64_t, 1> count{};
    if (!reader.Line(line) || line != kMagic.substr(0, kMagic.size() - 1)) return false;
    if (!reader.Line(line) || !Word(line, "form", word)) return false;
    if (word != "whole" && word != "edits") return false;
    header.form = word == "whole" ? RecoveryForm::Whole : RecoveryForm::Edits;
    if (!reader.Line(line) || !reader.Numbers(line, "path", count) ||
        !reader.Bytes(count[0], "\n", header.path)) {
        return false;
    }
    if (!reader.Line(line) || !Word(line, "encoding", word) ||
        !ValueOf(kEncodings, word, header.encoding)) {
        return false;
    }
    if (!reader.Line(line) || !Word(line, "target", word) ||
        !ValueOf(kTargets, word, header.target)) {
        return false;
    }
    if (!reader.Line(line)) return false;
    std::array<std::uint64_t, 4> stamp{};
    if (reader.Numbers(line, "base", stamp)) {
        // The four numbers are size, time, device and inode, in the order FormatHeader writes
        // them; a negative time, written as its unsigned value, converts back unchanged.
        header.base = FileStamp{stamp[0], static_cast<std::int64_t>(stamp[1]), stamp[2], stamp[3]};
        if (!reader.Line(line)) return false;
    }
    return line == "body";
}

// Applies edits to text held as the bytes before a point and, reversed, the bytes after it, so
// that each edit costs the distance from the one before plus its own bytes.
class SplitText {
public:
    // The whole text starts in before_ with the point at its end.
    explicit SplitText(std::string text) : before_(std::move(text)) {}

    // Rejects an edit starting past the end or removing past it; size - at cannot wrap once at <=
    // size. Since after_ is reversed, its last bytes follow the point: "abcdef" with Replace(2, 2,
    // "X") leaves before "ab" and after "fedc", trims after to "fe", and yields "abXef".
    bool Replace(std::uint64_t at, std::uint64_t removed, std::string_view inserted) {
        const std::uint64_t size = before_.size() + after_.size();
        if (at > size || removed > size - at) return false;
        MoveTo(static_cast<std::size_t>(at));
        after_.resize(after_.size() - static_cast<std::size_t>(removed));
        before_.append(inserted);
        return true;
    }
    // Callable only on an rvalue, since it moves before_ out.
    std::string Take() && {
        before_.append(after_.rbegin(), after_.rend());
        return std::move(before_);
    }

private:
    // Shifts just the bytes between the old and new point across, so the cost is the distance
    // moved.
    void MoveTo(std::size_t at) {
        if (at < before_.size()) {
            after_.append(before_.rbegin(),
                          before_.rbegin() + static_cast<std::ptrdiff_t>(before_.size() - at));
            before_.resize(at);
        } else if (at > before_.size()) {
            const std::size_t count = at - before_.size();
            before_.append(after_.rbegin(), after_.rbegin() + static_cast<std::ptrdiff_t>(count));
            after_.resize(after_.size() - count);
        }
    }

    std::string before_;
    std::string after_;  // reversed
};

}  // namespace

// The byte start of line LineCount, one past the last line index.
std::uint64_t TextBytes(const MessageView& view) {
    return static_cast<std::uint64_t>(view.LineByteStart(view.LineCount()));
}

// Reads the view after the change is in it: the inserted range is turned into byte offsets and
// copied line part by line part. removed is derived from the size change: 100 bytes before, 3
// inserted and 98 now give 100 + 3 - 98 = 5.
EditRecord RecordEdit(const MessageView& view, const TextChange& change,
                      std::uint64_t bytesBefore) {
    const Offset from = view.ByteOfOffset(change.from);
    const Offset to = view.ByteOfOffset(change.from + change.inserted);
    EditRecord record;
    record.at = static_cast<std::uint64_t>(from);
    for (Offset at = from; at < to;) {
        const Offset line = view.LineOfByte(at);
        const Offset start = view.LineByteStart(line);
        const Offset length = view.LineByteStart(line + 1) - start;
        const std::string_view part =
            view.LinePart(line, at - start, std::min(to - at, length - (at - start)));
        // An empty part would never advance at, so the loop stops.
        if (part.empty()) break;
        record.inserted.append(part);
        at += static_cast<Offset>(part.size());
    }
    record.removed = bytesBefore + record.inserted.size() - TextBytes(view);
    return record;
}

// textBytes is written only in the whole form; the caller must follow with exactly that many bytes
// and then WholeEnd().
std::string FormatHeader(const RecoveryHeader& header, std::uint64_t textBytes) {
    std::string out(kMagic);
    out += header.form == RecoveryForm::Whole ? "form whole\n" : "form edits\n";
    out += "path " + Number(header.path.size()) + "\n" + header.path + "\n";
    out += "encoding " + std::string(NameOf(kEncodings, header.encoding)) + "\n";
    out += "target " + std::string(NameOf(kTargets, header.target)) + "\n";
    if (const std::optional<FileStamp>& base = header.base) {
        out += "base " + Number(base->size) + " " +
               Number(static_cast<std::uint64_t>(base->modifiedNs)) + " " + Number(base->device) +
               " " + Number(base->inode) + "\n";
    }
    out += "body\n";
    if (header.form == RecoveryForm::Whole) out += "text " + Number(textBytes) + "\n";
    return out;
}

std::string_view WholeEnd() {
    return kWholeEnd;
}

// The LF after the inserted bytes lets ParseRecovery tell a complete record from one cut short.
std::string FormatEdit(const EditRecord& record) {
    std::string out = "edit " + Number(record.at) + " " + Number(record.removed) + " " +
                      Number(record.inserted.size()) + "\n";
    out += record.inserted;
    out += "\n";
    return out;
}

// A body line that replaces the header's encoding for what follows when read back.
std::string FormatEncoding(TextEncoding encoding) {
    return "encoding " + std::string(NameOf(kEncodings, encoding)) + "\n";
}

// Rejects the edits form without a base stamp, any unknown line and any unknown encoding name; a
// cut-short last line or record only ends the list, keeping the edits before it. Edit ranges are
// checked later, by ApplyEdits.
std::optional<RecoveryContent> ParseRecovery(std::string_view bytes) {
    Reader reader(bytes);
    RecoveryContent content;
    if (!ParseHeader(reader, content.header)) return std::nullopt;
    std::string_view line;
    if (content.header.form == RecoveryForm::Whole) {
        std::array<std::uint64_t, 1> count{};
        if (!reader.Line(line) || !reader.Numbers(line, "text", count) ||
            !reader.Bytes(count[0], kWholeEnd, content.text)) {
            return std::nullopt;
        }
    } else if (!content.header.base) {
        return std::nullopt;
    }
    while (!reader.AtEnd()) {
        // A record is whole only with its last byte: anything less is where the writing stopped.
        if (!reader.Line(line)) break;
        std::string_view word;
        std::array<std::uint64_t, 3> edit{};
        if (Word(line, "encoding", word)) {
            if (!ValueOf(kEncodings, word, content.header.encoding)) return std::nullopt;
        } else if (reader.Numbers(line, "edit", edit)) {
            EditRecord record{edit[0], edit[1], {}};
            if (!reader.Bytes(edit[2], "\n", record.inserted)) break;
            content.edits.push_back(std::move(record));
        } else {
            return std::nullopt;
        }
    }
    return content;
}

// Applies the edits in order; the first one out of range fails the whole result.
std::optional<std::string> ApplyEdits(std::string base, const std::vector<EditRecord>& edits) {
    SplitText text(std::move(base));
    for (const EditRecord& edit : edits) {
        if (!text.Replace(edit.at, edit.removed, edit.inserted)) return std::nullopt;
    }
    return std::move(text).Take();
}

SaveTarget RestoreSaveTarget(SaveAction action, const std::string& path) {
    SaveTarget target;
    switch (action) {
        case SaveAction::Write:
            target.Loaded(path, LoadEnd::Complete);
            break;
        case SaveAction::ConfirmListing:
            target.Loaded(path, LoadEnd::Complete);
            target.ListingShown();
            break;
        case SaveAction::AskForName:
            target.Detached();
            break;
        case SaveAction::RefuseUnread:
            target.Loaded(path, LoadEnd::Unreadable);
            break;
        case SaveAction::RefusePartial:
            target.Loaded(path, LoadEnd::Partial);
            break;
    }
    return target;
}

}  // namespace segvane::core
