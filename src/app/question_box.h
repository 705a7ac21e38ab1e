#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace segvane::app {

// Asks a question in a warning box with these buttons, each with an access key of its own
// (Alt+S Save, Alt+D Discard, Alt+C Cancel, Alt+R Restore, or Recover for Open: never in the same
// box; Alt+O Overwrite for Ignore, Alt+A "Save to another file" for SaveAll); the button chosen,
// Cancel when the box is closed. Cancel, when it is one of them, is the default (Enter) and the
// answer to Escape.
QMessageBox::StandardButton AskInMessageBox(QWidget* parent, const QString& text,
                                            QMessageBox::StandardButtons buttons);

}  // namespace segvane::app
