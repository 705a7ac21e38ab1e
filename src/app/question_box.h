#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace segvane::app {

// Asks a question in a warning box with these buttons, each with an access key of its own
// (Alt+S Save, Alt+D Discard, Alt+C Cancel, Alt+R Recover for Open); the button chosen, Cancel when
// the box is closed.
QMessageBox::StandardButton AskInMessageBox(QWidget* parent, const QString& text,
                                            QMessageBox::StandardButtons buttons);

}  // namespace segvane::app
