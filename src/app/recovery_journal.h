#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "io/recovery_file.h"

class QLockFile;
class QStatusBar;

namespace segvane::core {
class RecoveryWriter;
}
namespace segvane::editor {
class MessageEditor;
}

namespace segvane::app {

// Keeps the window's unsaved edits in a recovery file of its own, so that a crash loses none of
// them: within two seconds of an edit the file holds the text (up to kWholeTextBytes; later edits
// are appended to it until they come to a good part of its size, then it is written anew) or, for
// a bigger file read from disk, the file's stamp and every edit made to it since. The writing runs
// on a thread of its own; the window only copies the text (or the bytes of the edit). A lock
// beside the file tells other windows that it is in use. The file goes once the text is saved,
// replaced by other content or left unmodified; a clean exit (Finish) removes it too, while the
// window's end without one (a crash) leaves it for the next start.
class RecoveryJournal : public QObject {
    Q_OBJECT
public:
    // The file Save writes to and what Save does with the text, as the window knows them now.
    struct Target {
        std::string path;
        core::SaveAction action = core::SaveAction::AskForName;
    };
    using TargetOf = std::function<Target()>;

    static constexpr std::uint64_t kWholeTextBytes = 64 * 1024 * 1024;
    // The write follows the first edit after it by this much, and other edits in between join it.
    static constexpr int kWriteDelayMs = 1000;

    // folder: where recovery files are kept (made on the first write, private to the user).
    RecoveryJournal(editor::MessageEditor* editor, QString folder, TargetOf target,
                    QStatusBar* status, QObject* parent);
    ~RecoveryJournal() override;

    // The recovery folder in the user's data folder.
    static QString DefaultFolder();
    // The lock that tells which window's the recovery file at path is.
    static std::unique_ptr<QLockFile> LockFor(const QString& path);
    const QString& Folder() const { return folder_; }
    // The recovery file this window writes to (empty before the first write).
    QString Path() const;

    // Texts bigger than this are kept as edits of their file.
    void SetWholeTextLimit(std::uint64_t bytes) { wholeTextLimit_ = bytes; }
    // The window closes cleanly: no recovery needed.
    void Finish();
    // A recovery file found at start whose text the editor now shows: it becomes this window's
    // own (locked by lock), kept up to date from here on.
    void Adopt(const QString& path, std::unique_ptr<QLockFile> lock,
               const core::RecoveryContent& content);

signals:
    // A write ended: error 0, or the errno value of its failure.
    void written(int error);

private:
    void Reset();
    void CaptureBase();
    void Edited(const core::TextChange& change);
    void EncodingChanged();
    void Schedule();
    void Write();
    bool Prepare();
    // Runs the write on the worker; it brings the file up to records_[0, covers).
    void Run(std::size_t covers, std::function<int()> job);
    void Ended(int serial);
    void Wait();
    void Warn(const QString& reason);
    void Discard();
    core::RecoveryHeader Header() const;
    std::uint64_t RewriteBytes() const;

    editor::MessageEditor* editor_;
    QString folder_;
    TargetOf target_;
    QStatusBar* status_;
    std::uint64_t wholeTextLimit_ = kWholeTextBytes;
    QTimer timer_;

    // The text's starting point, taken when the content came or was saved.
    bool basePending_ = true;
    core::RecoveryForm form_ = core::RecoveryForm::Whole;
    Target baseTarget_;
    core::TextEncoding baseEncoding_ = core::TextEncoding::Windows1252;
    std::optional<core::FileStamp> baseStamp_;
    bool fromFile_ = false;    // the content was the file's when it came
    std::uint64_t bytes_ = 0;  // the text's size after the last edit seen
    // The edits since the base (Edits) or since the text was written (Whole); the file holds its
    // start (header, text) and the first written_ bytes of them when fileHoldsHeader_.
    std::string records_;
    std::size_t written_ = 0;
    bool fileHoldsHeader_ = false;

    QString path_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<core::RecoveryWriter> writer_;
    std::thread worker_;
    bool running_ = false;
    int serial_ = 0;  // of the last write started
    std::size_t covers_ = 0;
    std::atomic<int> result_ = 0;  // of the last write, set by the worker
    QString warning_;              // shown while writing fails
};

}  // namespace segvane::app
