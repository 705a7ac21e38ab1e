/*
 * Before a file is read, FindSaveLeftovers looks for what an unfinished save left behind: copies
 * of the old bytes (backups) and unfinished files. When there are any, a question lists them and
 * offers Discard and Cancel, plus Restore when there is exactly one backup. The chosen action is
 * then carried out with files, and a status-bar sentence describing the outcome is returned.
 */
#include "save_leftovers_question.h"

#include <QCoreApplication>
#include <QFile>

#include "io/save_leftovers.h"

namespace segvane::app {
namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("TForm1", text);
}

QString Local(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QString ReasonOf(const core::Error& error) {
    return QString::fromLocal8Bit(core::Describe(error));
}

}  // namespace

QString AskAboutSaveLeftovers(const std::string& path, const Ask& ask, core::FileSystem& files) {
    const core::SaveLeftovers found = core::FindSaveLeftovers(path, files);
    // With nothing left over, the empty string tells the caller there is nothing to show.
    if (found.empty()) return {};
    const QString file = Local(found.file);
    QString text = Tr("An earlier save of %1 did not finish.").arg(file);
    QMessageBox::StandardButtons buttons = QMessageBox::Discard | QMessageBox::Cancel;
    // With zero backups, or two or more, no Restore is offered and the sentence about a copy is
    // left out.
    if (found.backups.size() == 1) {
        text += QStringLiteral(" ") + Tr("The file may hold only part of what was being saved; "
                                         "a copy of it from before that save is kept in %1.")
                                          .arg(Local(found.backups.front()));
        // The RestoreDefaults button stands for Restore; the switch below maps it back.
        buttons |= QMessageBox::RestoreDefaults;
    }
    QStringList left;
    // Backups are listed first, then unfinished files.
    for (const std::string& backup : found.backups) left << Local(backup);
    for (const std::string& leftover : found.unfinished) left << Local(leftover);
    text += QStringLiteral("\n\n") + Tr("Files left over:") + QStringLiteral("\n") +
            left.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    text += found.backups.size() == 1
                ? Tr("Restore puts the copy back into %1 and deletes the files left over; Discard "
                     "deletes them and keeps the file as it is; Cancel keeps everything.")
                      .arg(file)
                : Tr("Discard deletes them; Cancel keeps them.");
    switch (ask(text, buttons)) {
        case QMessageBox::RestoreDefaults:
            // A failed restore stops here, and nothing is deleted.
            if (const std::optional<core::Error> error =
                    core::RestoreSaveBackup(found, found.backups.front(), files)) {
                return Tr("Could not restore %1: %2").arg(file, ReasonOf(*error));
            }
            // The leftovers are searched for again so that the removal acts on what is there after
            // the restore, not on the list found before it.
            if (const std::optional<core::Error> error =
                    core::RemoveSaveLeftovers(core::FindSaveLeftovers(path, files), files)) {
                return Tr("Restored %1, but could not delete what was left over: %2")
                    .arg(file, ReasonOf(*error));
            }
            return Tr("Restored %1 from the copy made before the unfinished save.").arg(file);
        case QMessageBox::Discard:
            if (const std::optional<core::Error> error = core::RemoveSaveLeftovers(found, files)) {
                return Tr("Could not delete what was left over: %1").arg(ReasonOf(*error));
            }
            return Tr("Deleted what the unfinished save of %1 left over.").arg(file);
        // Cancel, or any other answer, does nothing and returns the empty string.
        default:
            return {};
    }
}

}  // namespace segvane::app
