#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/save_target.h"
#include "text/text_change.h"
#include "text/text_encoding.h"

namespace segvane::core {

class MessageView;

// Which version of a file edits were made to: a later version differs in one of these.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  // modification time, nanoseconds since the epoch
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at path (links followed): 0 or the errno value of the failure.
int StampFile(const std::string& path, FileStamp& stamp);

// A recovery file keeps unsaved edits through a crash, in one of two forms:
// - Whole: the text itself, byte for byte, and, appended one by one, the edits made to it since
//   it was written (until the file is written anew, atomically, with the text as it is then);
// - Edits: the file the text was read from (its path and stamp) and, appended one by one, the
//   edits made to it since, so that an edit of a huge file costs only its own bytes.
// Both name the file the text belongs to, its encoding and what Save does with it.
enum class RecoveryForm { Whole, Edits };

struct RecoveryHeader {
    RecoveryForm form = RecoveryForm::Whole;
    std::string path;  // the file Save writes to; empty when the text has none yet
    TextEncoding encoding = TextEncoding::Windows1252;
    SaveAction target = SaveAction::AskForName;
    std::optional<FileStamp> base;  // the file as the text started from it (Edits: required)
    bool operator==(const RecoveryHeader&) const = default;
};

// One edit in bytes of the file: `removed` bytes at `at` replaced by `inserted`.
struct EditRecord {
    std::uint64_t at = 0;
    std::uint64_t removed = 0;
    std::string inserted;
    bool operator==(const EditRecord&) const = default;
};

// The edit a view has just made (change, as the view reported it), given the view's size in
// bytes before it. Reads only the inserted bytes, whatever the size of the lines around them.
EditRecord RecordEdit(const MessageView& view, const TextChange& change, std::uint64_t bytesBefore);
// The size of the view's text in bytes.
std::uint64_t TextBytes(const MessageView& view);

// The start of a recovery file: for Whole followed by the text and WholeEnd(), then for both
// by the records (FormatEdit, FormatEncoding).
std::string FormatHeader(const RecoveryHeader& header, std::uint64_t textBytes = 0);
std::string_view WholeEnd();
std::string FormatEdit(const EditRecord& record);
// The text is read in another encoding from here on.
std::string FormatEncoding(TextEncoding encoding);

// What a recovery file holds. A record cut short at the end (a crash while appending) is left
// out; anything else malformed makes the file unreadable (nothing).
struct RecoveryContent {
    RecoveryHeader header;  // encoding: the last one the records set
    std::string text;       // Whole: as written, before the edits
    std::vector<EditRecord> edits;
};
std::optional<RecoveryContent> ParseRecovery(std::string_view bytes);

// The text after the edits, applied in order to base (the bytes of the file they were made to);
// nothing when an edit does not fit the text it meets (another file).
std::optional<std::string> ApplyEdits(std::string base, const std::vector<EditRecord>& edits);

// How Save treats recovered text: as it did before the crash.
SaveTarget RestoreSaveTarget(SaveAction action, const std::string& path);

}  // namespace segvane::core
