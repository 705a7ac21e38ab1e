#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace segvane::core {
struct Error;
}

namespace segvane::app {

// Asks a question with these buttons; the one chosen.
using Ask = std::function<QMessageBox::StandardButton(const QString& text,
                                                      QMessageBox::StandardButtons buttons)>;
// Runs the Save dialog; the chosen path, or nothing.
using ChooseFile = std::function<std::optional<QString>()>;

// The status bar's sentence for a save that failed: the file, why, and whether the file was left
// as it was (else the reason names the copy of its old bytes).
QString SaveFailureText(const segvane::core::Error& error);

// After a save failed with error: offers to save the text to another file and runs the Save
// dialog when the user agrees. The file chosen, or nothing.
std::optional<QString> OfferAnotherFile(const segvane::core::Error& error, const Ask& ask,
                                        const ChooseFile& choose);

// File > Save a Copy… (Ctrl+Shift+S), placed before the item `before`: it runs `run`.
QAction* AddSaveACopy(QMenu* fileMenu, QAction* before, std::function<void()> run);

}  // namespace segvane::app
