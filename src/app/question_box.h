#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace segvane::app {

// Asks a question in a warning box with these buttons, each with an access key of its own
// (Alt+S Save, Alt+D Discard, Alt+C Cancel, Alt+O Overwrite for Ignore, Alt+A "Save to another
// file" for SaveAll); the button chosen, Cancel when the box is closed. With Overwrite offered,
// Cancel is the default button.
QMessageBox::StandardButton AskInMessageBox(QWidget* parent, const QString& text,
                                            QMessageBox::StandardButtons buttons);

}  // namespace segvane::app
