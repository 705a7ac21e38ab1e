/*
 * Builds the texts and the menu item used when saving fails. SaveFailureText forms the status-bar
 * sentence. OfferAnotherFile adds a question to that sentence and runs the Save dialog only when
 * the user answers Save. AddSaveACopy inserts the File menu action.
 */
#include "save_elsewhere.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>

#include "error/error.h"

namespace segvane::app {
namespace {

// The context "TForm1" is shared with the other save texts, so their translations are looked up
// together.
QString Tr(const char* text) {
    return QCoreApplication::translate("TForm1", text);
}

}  // namespace

QString SaveFailureText(const core::Error& error) {
    const QString file = QFile::decodeName(QByteArray::fromStdString(error.path));
    const QString reason = QString::fromLocal8Bit(core::Reason(error));
    // After a failure part way through writing into the file itself, the reason names the copy
    // of its old contents.
    return error.backupPath.empty()
               ? Tr("Could not save %1: %2. The file was left as it was.").arg(file, reason)
               : Tr("Could not save %1: %2.").arg(file, reason);
}

std::optional<QString> OfferAnotherFile(const core::Error& error, const Ask& ask,
                                        const ChooseFile& choose) {
    const QString text = SaveFailureText(error) + QStringLiteral("\n\n") +
                         Tr("Do you want to save the text to another file?");
    // Cancel, or closing the box, returns nothing without running the dialog.
    if (ask(text, QMessageBox::Save | QMessageBox::Cancel) != QMessageBox::Save) {
        return std::nullopt;
    }
    return choose();
}

QAction* AddSaveACopy(QMenu* fileMenu, QAction* before, std::function<void()> run) {
    auto* action = new QAction(Tr("Save a &Copy\u2026"), fileMenu);
    action->setObjectName(QStringLiteral("SaveACopy1"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    fileMenu->insertAction(before, action);
    // With fileMenu as the context object, the connection ends when the menu is destroyed.
    QObject::connect(action, &QAction::triggered, fileMenu, std::move(run));
    return action;
}

}  // namespace segvane::app
