/*
 * At start-up, finds the recovery files left by windows that ended without a clean exit, asks
 * about each one in turn, and loads the first one the user accepts into the editor.
 * RemoveStaleLocks first clears lock files whose recovery file is gone. Then each "*.recovery"
 * file, oldest first, is considered if it is not this window's own journal and its lock can be
 * taken; it is read with ParseRecovery. RecoveredText turns the parsed content into text. Once a
 * text is accepted, the editor takes it, the window takes its Save target, and the journal takes
 * over the file and its lock; the scan then stops.
 */
#include "recovery_offer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStatusBar>
#include <memory>
#include <optional>
#include <string>

#include "editor/message_editor.h"
#include "io/message_file.h"
#include "io/recovery_file.h"
#include "recovery_journal.h"

namespace core = segvane::core;

namespace segvane::app {
namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("RecoveryOffer", text);
}

QString FileName(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::optional<QByteArray> ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

// Whether the file at path is still the one the text started from (or still absent).
bool Unchanged(const core::RecoveryHeader& header) {
    // StampFile returns 0 when it could stamp the file. A header with a base recorded the file as
    // existing, so the file must still exist and its stamp must equal that base. A header without
    // a base requires the file to still be absent.
    core::FileStamp now;
    const bool exists = core::StampFile(header.path, now) == 0;
    return header.base ? exists && now == *header.base : !exists;
}

// The recovered text, or nothing when it cannot be had (the message has been given).
std::optional<std::string> RecoveredText(QWidget* parent, const QString& recoveryPath,
                                         core::RecoveryContent& content,
                                         const RecoveryQuestion& ask, QStatusBar* status) {
    core::RecoveryHeader& header = content.header;
    const QString file = FileName(header.path);
    // A Whole recovery carries its full text, so the edits are replayed on that text and not on
    // the file on disk.
    if (header.form == core::RecoveryForm::Whole) {
        std::optional<std::string> text = core::ApplyEdits(std::move(content.text), content.edits);
        if (!text) {
            status->showMessage(
                Tr("The recovery file %1 could not be read; it was left where it is.")
                    .arg(recoveryPath));
        } else if (!header.path.empty() && !Unchanged(header)) {
            status->showMessage(Tr("%1 changed after the recovered edits were made: the recovered "
                                   "text is shown as untitled text.")
                                    .arg(file));
            // The header loses its path and base, keeps the encoding, and takes
            // SaveAction::AskForName, so the caller restores the text as untitled rather than tied
            // to the changed file.
            header = {
                core::RecoveryForm::Whole, {}, header.encoding, core::SaveAction::AskForName, {}};
        }
        return text;
    }
    // Other forms replay the edits on the file's current bytes, and those bytes are read only when
    // the file still matches the recorded stamp. A changed or unreadable file leaves text empty,
    // so the user is told and the recovery file stays on disk.
    const std::optional<QByteArray> base = Unchanged(header) ? ReadAll(file) : std::nullopt;
    std::optional<std::string> text;
    if (base) text = core::ApplyEdits(base->toStdString(), content.edits);
    if (!text) {
        ask(parent,
            Tr("The recovered edits of %1 cannot be applied: the file changed after they were "
               "made. They are kept in %2.")
                .arg(file, recoveryPath),
            QMessageBox::Ok);
    }
    return text;
}

// The locks of windows that ended without a clean exit after their file was gone (saved).
void RemoveStaleLocks(const QDir& folder) {
    // Lock names end in ".recovery.lock", so chopped(5) drops ".lock" and gives the recovery
    // file's path. Locks whose recovery file still exists are kept.
    for (const QFileInfo& entry :
         folder.entryInfoList({QStringLiteral("*.recovery.lock")}, QDir::Files)) {
        const QString path = entry.absoluteFilePath();
        if (QFile::exists(path.chopped(5))) continue;
        const std::unique_ptr<QLockFile> lock = RecoveryJournal::LockFor(path.chopped(5));
        // tryLock with no wait fails for a lock a running window holds. When it succeeds, unlock
        // deletes the lock file.
        if (lock->tryLock(0)) lock->unlock();
    }
}

}  // namespace

void OfferRecovery(QWidget* parent, editor::MessageEditor* editor, RecoveryJournal& journal,
                   const RecoveryQuestion& ask, QStatusBar* status, const TakeSaveTarget& take) {
    const QDir folder(journal.Folder());
    RemoveStaleLocks(folder);
    // QDir::Time sorts newest first, and Reversed turns that into oldest first.
    const QFileInfoList found = folder.entryInfoList({QStringLiteral("*.recovery")}, QDir::Files,
                                                     QDir::Time | QDir::Reversed);
    for (const QFileInfo& entry : found) {
        const QString path = entry.absoluteFilePath();
        // This window's own journal is never offered back to it.
        if (path == journal.Path()) continue;
        std::unique_ptr<QLockFile> lock = RecoveryJournal::LockFor(path);
        if (!lock->tryLock(0)) continue;  // a running window's
        const std::optional<QByteArray> bytes = ReadAll(path);
        std::optional<core::RecoveryContent> content;
        if (bytes)
            content = core::ParseRecovery(
                std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
        // A file that cannot be read or parsed stays on disk; its lock is released when lock goes
        // out of scope.
        if (!content) {
            status->showMessage(
                Tr("The recovery file %1 could not be read; it was left where it is.").arg(path));
            continue;
        }
        const std::string& file = content->header.path;
        const QString question =
            file.empty()
                ? Tr("Untitled text was not saved when Segvane ended unexpectedly. Recover it?")
                : Tr("Edits of %1 were not saved when Segvane ended unexpectedly. Recover them?")
                      .arg(FileName(file));
        const QMessageBox::StandardButton answer =
            ask(parent, question, QMessageBox::Open | QMessageBox::Discard);
        // Discard deletes the recovery file.
        if (answer == QMessageBox::Discard) {
            QFile::remove(path);
            continue;
        }
        // Any answer other than Open, such as closing the box, keeps the file for the next start.
        if (answer != QMessageBox::Open) continue;
        std::optional<std::string> text = RecoveredText(parent, path, *content, ask, status);
        // No text means RecoveredText has already shown why; the file is kept.
        if (!text) continue;
        editor->setLines(core::SplitMessageFile(*text));
        editor->setEncoding(content->header.encoding);
        take(core::RestoreSaveTarget(content->header.target, content->header.path));
        // The journal receives the held lock, so this recovery file stays locked while the window
        // uses it.
        journal.Adopt(path, std::move(lock), *content);
        return;  // one window, one text: any others wait for the next start
    }
}

}  // namespace segvane::app
