#pragma once

#include <QApplication>
#include <QString>
#include <functional>

namespace segvane::app {

// The application title: the main window's caption and the caption of the exception box.
inline constexpr const char* kApplicationTitle = "Segvane";

// The application object. An exception that a handler lets escape into the event loop is shown in
// a modal box and the loop goes on, so one failing command never ends the program.
class SegvaneApplication : public QApplication {
    Q_OBJECT
public:
    SegvaneApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// The standard exception display: a modal box with the message, the application title as caption,
// an OK button and the critical icon.
void ShowExceptionMessage(const QString& message);

// Shows the exception that is being handled (call only inside a catch block).
void ShowCurrentException();

// Runs the program's start-up and event loop; an exception that escapes them is shown like one
// from a handler. The program's exit code: always 0.
int RunShowingExceptions(const std::function<void()>& run);

}  // namespace segvane::app
