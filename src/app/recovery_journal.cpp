#include "recovery_journal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QStatusBar>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "editor/message_editor.h"
#include "io/message_file.h"
#include "io/recovery_writer.h"

namespace core = segvane::core;

namespace segvane::app {
namespace {

constexpr int kBusyRetryMs = 100;

}  // namespace

RecoveryJournal::RecoveryJournal(editor::MessageEditor* editor, QString folder, TargetOf target,
                                 QStatusBar* status, QObject* parent)
    : QObject(parent),
      editor_(editor),
      folder_(std::move(folder)),
      target_(std::move(target)),
      status_(status) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &RecoveryJournal::Write);
    connect(editor_, &editor::MessageEditor::textChanged, this, &RecoveryJournal::Edited);
    connect(editor_, &editor::MessageEditor::viewReplaced, this, &RecoveryJournal::Reset);
    connect(editor_, &editor::MessageEditor::modificationChanged, this, [this](bool modified) {
        if (!modified) Reset();
    });
    connect(editor_, &editor::MessageEditor::encodingChanged, this,
            &RecoveryJournal::EncodingChanged);
    Reset();
}

// A window that ends without Finish leaves its file: that is what the next start recovers.
RecoveryJournal::~RecoveryJournal() {
    if (worker_.joinable()) worker_.join();
}

QString RecoveryJournal::DefaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/recovery");
}

std::unique_ptr<QLockFile> RecoveryJournal::LockFor(const QString& path) {
    auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    // Held as long as the window runs: only a lock whose process is gone is stale, however old.
    lock->setStaleLockTime(0);
    return lock;
}

QString RecoveryJournal::Path() const {
    return writer_ ? path_ : QString();
}

void RecoveryJournal::Finish() {
    timer_.stop();
    Discard();
    writer_.reset();
    lock_.reset();
}

// New content, or the text is the file's again: what was kept is not needed any more, and the
// next edits start from here.
void RecoveryJournal::Reset() {
    timer_.stop();
    Discard();
    bytes_ = core::TextBytes(editor_->view());
    fromFile_ = !editor_->isModified();
    basePending_ = true;
    // Once the window has taken in the new content (its file, what Save does).
    QMetaObject::invokeMethod(this, &RecoveryJournal::CaptureBase, Qt::QueuedConnection);
    if (editor_->isModified()) Schedule();
}

void RecoveryJournal::Discard() {
    Wait();
    if (writer_) writer_->Remove();
    records_.clear();
    written_ = 0;
    fileHoldsHeader_ = false;
}

void RecoveryJournal::CaptureBase() {
    if (!basePending_) return;
    basePending_ = false;
    baseTarget_ = target_();
    baseEncoding_ = editor_->encoding();
    baseStamp_.reset();
    core::FileStamp stamp;
    if (!baseTarget_.path.empty() && core::StampFile(baseTarget_.path, stamp) == 0) {
        baseStamp_ = stamp;
    }
    const bool big =
        fromFile_ && baseStamp_ && baseStamp_->size == bytes_ && bytes_ > wholeTextLimit_;
    form_ = big ? core::RecoveryForm::Edits : core::RecoveryForm::Whole;
}

void RecoveryJournal::Edited(const core::TextChange& change) {
    // A change that leaves the text its file's (the file grew and the view took that in) is a
    // new starting point: the file's stamp is taken again.
    if (!editor_->isModified()) {
        Reset();
        return;
    }
    CaptureBase();
    records_ += core::FormatEdit(core::RecordEdit(editor_->view(), change, bytes_));
    bytes_ = core::TextBytes(editor_->view());
    Schedule();
}

void RecoveryJournal::EncodingChanged() {
    if (!basePending_) records_ += core::FormatEncoding(editor_->encoding());
    if (editor_->isModified()) Schedule();
}

void RecoveryJournal::Schedule() {
    if (!timer_.isActive()) timer_.start(kWriteDelayMs);
}

core::RecoveryHeader RecoveryJournal::Header() const {
    const Target now = target_();
    if (form_ == core::RecoveryForm::Edits) {
        return {form_, baseTarget_.path, baseEncoding_, now.action, baseStamp_};
    }
    // The stamp tells at recovery whether the file is still the one the text was read from.
    const bool sameFile = now.path == baseTarget_.path;
    return {form_, now.path, editor_->encoding(), now.action, sameFile ? baseStamp_ : std::nullopt};
}

void RecoveryJournal::Write() {
    if (running_) {
        timer_.start(kBusyRetryMs);
        return;
    }
    if (!editor_->isModified()) return;
    CaptureBase();
    if (!Prepare()) return;
    core::RecoveryWriter* writer = writer_.get();
    const bool whole = form_ == core::RecoveryForm::Whole;
    if (whole && (!fileHoldsHeader_ || records_.size() - written_ >= RewriteBytes())) {
        // The text as it is now: the edits so far are in it.
        std::string text = core::JoinForSave(editor_->view());
        std::string header = core::FormatHeader(Header(), text.size());
        records_.clear();
        written_ = 0;
        Run(0, [writer, header = std::move(header), text = std::move(text)] {
            const std::string_view pieces[] = {header, text, core::WholeEnd()};
            return writer->Replace(pieces);
        });
    } else if (!fileHoldsHeader_) {
        // Edits of a file: the first write, or the first after a failure: the header and every
        // edit since the base.
        std::string header = core::FormatHeader(Header());
        Run(records_.size(), [writer, header = std::move(header), records = records_] {
            const std::string_view pieces[] = {header, records};
            return writer->Replace(pieces);
        });
    } else if (written_ < records_.size()) {
        Run(records_.size(),
            [writer, tail = records_.substr(written_)] { return writer->Append(tail); });
    }
}

bool RecoveryJournal::Prepare() {
    if (writer_) return true;
    if (!QDir().mkpath(folder_) ||
        !QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        Warn(tr("the folder %1 could not be made").arg(folder_));
        return false;
    }
    const QString stem = folder_ + QStringLiteral("/%1-%2")
                                       .arg(QCoreApplication::applicationPid())
                                       .arg(QDateTime::currentMSecsSinceEpoch());
    for (int n = 0;; ++n) {
        path_ = stem + (n == 0 ? QString() : QStringLiteral("-%1").arg(n)) +
                QStringLiteral(".recovery");
        if (!QFile::exists(path_) && !QFile::exists(path_ + QStringLiteral(".lock"))) break;
    }
    auto lock = LockFor(path_);
    if (!lock->tryLock(0)) {
        Warn(tr("%1 could not be locked").arg(path_));
        return false;
    }
    QFile::setPermissions(path_ + QStringLiteral(".lock"), QFile::ReadOwner | QFile::WriteOwner);
    lock_ = std::move(lock);
    writer_ = std::make_unique<core::RecoveryWriter>(QFile::encodeName(path_).toStdString());
    return true;
}

// Edits appended after a whole text make the file longer and its recovery slower: once they come
// to a quarter of the text (and at least 64 KB), the text is written anew.
std::uint64_t RecoveryJournal::RewriteBytes() const {
    return std::max<std::uint64_t>(64 * 1024, bytes_ / 4);
}

void RecoveryJournal::Run(std::size_t covers, std::function<int()> job) {
    if (worker_.joinable()) worker_.join();
    running_ = true;
    covers_ = covers;
    const int serial = ++serial_;
    worker_ = std::thread([this, serial, job = std::move(job)] {
        result_ = job();
        QMetaObject::invokeMethod(
            this, [this, serial] { Ended(serial); }, Qt::QueuedConnection);
    });
}

void RecoveryJournal::Wait() {
    if (worker_.joinable()) worker_.join();
    Ended(serial_);
}

void RecoveryJournal::Ended(int serial) {
    if (!running_ || serial != serial_) return;
    running_ = false;
    if (worker_.joinable()) worker_.join();
    const int error = result_;
    if (error == 0) {
        fileHoldsHeader_ = true;
        written_ = covers_;
        if (!warning_.isEmpty() && status_->currentMessage() == warning_) status_->clearMessage();
        warning_.clear();
    } else {
        fileHoldsHeader_ = false;
        Warn(QString::fromLocal8Bit(std::strerror(error)));
    }
    emit written(error);
}

void RecoveryJournal::Warn(const QString& reason) {
    warning_ = tr("Unsaved edits are not kept for recovery: %1.").arg(reason);
    status_->showMessage(warning_);
}

void RecoveryJournal::Adopt(const QString& path, std::unique_ptr<QLockFile> lock,
                            const core::RecoveryContent& content) {
    timer_.stop();
    Discard();
    path_ = path;
    lock_ = std::move(lock);
    writer_ = std::make_unique<core::RecoveryWriter>(QFile::encodeName(path_).toStdString());
    basePending_ = false;
    form_ = content.header.form;
    baseTarget_ = {content.header.path, content.header.target};
    baseEncoding_ = content.header.encoding;
    baseStamp_ = content.header.base;
    // Edits of a file go on from those recovered; a whole text is written anew.
    if (form_ == core::RecoveryForm::Edits) {
        for (const core::EditRecord& edit : content.edits) records_ += core::FormatEdit(edit);
    }
    bytes_ = core::TextBytes(editor_->view());
    Schedule();
}

}  // namespace segvane::app
