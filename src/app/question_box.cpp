/*
 * Shows a modal warning box titled with the application's name, renames the offered standard
 * buttons through the QuestionBox translation context, and returns one of the offered buttons.
 */
#include "question_box.h"

#include <QAbstractButton>
#include <QCoreApplication>

namespace segvane::app {

QMessageBox::StandardButton AskInMessageBox(QWidget* parent, const QString& text,
                                            QMessageBox::StandardButtons buttons) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text, buttons,
                    parent);
    // The texts are only marked for translation here; QCoreApplication::translate looks them up
    // when the box is built.
    const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } keyed[] = {{QMessageBox::Save, QT_TRANSLATE_NOOP("QuestionBox", "&Save")},
                 {QMessageBox::Discard, QT_TRANSLATE_NOOP("QuestionBox", "&Discard")},
                 {QMessageBox::Cancel, QT_TRANSLATE_NOOP("QuestionBox", "&Cancel")},
                 {QMessageBox::RestoreDefaults, QT_TRANSLATE_NOOP("QuestionBox", "&Restore")},
                 {QMessageBox::Open, QT_TRANSLATE_NOOP("QuestionBox", "&Recover")},
                 {QMessageBox::Ignore, QT_TRANSLATE_NOOP("QuestionBox", "&Overwrite")},
                 {QMessageBox::SaveAll, QT_TRANSLATE_NOOP("QuestionBox", "Save to &another file")}};
    for (const auto& key : keyed) {
        // button returns null for a button not offered, so only those in `buttons` are renamed.
        if (QAbstractButton* button = box.button(key.button)) {
            button->setText(QCoreApplication::translate("QuestionBox", key.text));
        }
    }
    // Enter and Escape both choose the answer that writes nothing and drops nothing.
    if (buttons.testFlag(QMessageBox::Cancel)) {
        box.setDefaultButton(QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
    }
    const int answer = box.exec();
    // Whatever exec returns that is not among `buttons` is reported as Cancel, so the caller only
    // sees an answer it offered.
    return buttons.testFlag(static_cast<QMessageBox::StandardButton>(answer))
               ? static_cast<QMessageBox::StandardButton>(answer)
               : QMessageBox::Cancel;
}

}  // namespace segvane::app
