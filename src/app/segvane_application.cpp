#include "segvane_application.h"

#include <QFont>
#include <QMessageBox>
#include <QStringList>
#include <exception>

namespace segvane::app {

SegvaneApplication::SegvaneApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QString::fromLatin1(kApplicationTitle));
    // The forms name the classic Windows fonts; where they are missing, take their nearest
    // look-alikes (for the editor's font, fixed-pitch ones only).
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
         QStringLiteral("Arial"), QStringLiteral("DejaVu Sans Condensed"),
         QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Liberation Mono"), QStringLiteral("Cousine"),
                                QStringLiteral("DejaVu Sans Mono")});
}

bool SegvaneApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
    }
    return false;
}

void ShowExceptionMessage(const QString& message) {
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), message,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void ShowCurrentException() {
    try {
        throw;
    } catch (const std::exception& e) {
        ShowExceptionMessage(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        // Not an exception class we know: there is no message to show.
        ShowExceptionMessage(QString());
    }
}

int RunShowingExceptions(const std::function<void()>& run) {
    try {
        run();
    } catch (...) {
        ShowCurrentException();
    }
    return 0;
}

}  // namespace segvane::app
