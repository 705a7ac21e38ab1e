#pragma once

#include <QMessageBox>
#include <functional>

#include "io/save_target.h"

class QStatusBar;

namespace segvane::editor {
class MessageEditor;
}

namespace segvane::app {

class RecoveryJournal;

using RecoveryQuestion = std::function<QMessageBox::StandardButton(
    QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons)>;
// The window takes recovered text's Save target (and shows its file in the caption).
using TakeSaveTarget = std::function<void(const core::SaveTarget& target)>;

// At start: for each recovery file in the journal's folder that no running window holds, asks
// whether to recover it (Recover, QMessageBox::Open, is the default) or to discard it. Recovered
// text goes into the editor, modified and with the Save target it had, and its file becomes the
// journal's; the others stay for the next start. Text whose file changed since comes back as
// untitled text; edits that no longer fit their file are not applied, and their recovery file is
// kept.
void OfferRecovery(QWidget* parent, editor::MessageEditor* editor, RecoveryJournal& journal,
                   const RecoveryQuestion& ask, QStatusBar* status, const TakeSaveTarget& take);

}  // namespace segvane::app
