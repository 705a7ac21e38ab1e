/*
 * Starts the window program. The arguments are parsed first, answering help, the version and usage
 * errors with no display. Then a display is required, the settings may be reset, the Qt
 * application is made under a start guard, and the main form runs with the named file, if any,
 * inside RunShowingExceptions.
 */
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Unit1.h"
#include "display_check.h"
#include "program_icon.h"
#include "program_output.h"
#include "segvane_application.h"
#include "window_arguments.h"
#include "window_settings.h"

namespace {

constexpr const char* kProgram = "segvane";

void Complain(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    using namespace segvane;
    // The command line is read before Qt starts, so that help, the version and usage errors need
    // no display.
    const app::WindowArguments arguments =
        app::ParseWindowArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (arguments.help) return cli::WriteStandardOutput(app::kWindowHelp);
    if (arguments.version) return cli::WriteStandardOutput(cli::VersionLine(kProgram) + "\n");
    if (!arguments.error.empty()) {
        Complain(arguments.error);
        std::fprintf(stderr, "Try '%s --help' for more information.\n", kProgram);
        // Status 2 marks a usage error, apart from the 1 of a failed settings reset.
        return 2;
    }
    if (const std::string missing = app::MissingDisplay(); !missing.empty()) {
        Complain(missing);
        return app::kNoDisplayStatus;
    }
    const app::WindowSettings settings;
    // A failed reset stops the program before any window opens.
    if (arguments.resetSettings && !settings.Reset()) {
        Complain("cannot remove " + settings.Path().toStdString());
        return 1;
    }

    // Qt sees the program's name only: a FILE after "--" is never read as one of Qt's options.
    int qtArgc = 1;
    // An optional, so the application is made inside the guard's scope yet outlives it for the
    // rest of main.
    std::optional<app::SegvaneApplication> application;
    {
        const app::FatalStartGuard guard(kProgram);
        application.emplace(qtArgc, argv);
    }
    QStringList window{QString::fromLocal8Bit(argv[0])};
    // The form gets the program's name and then the file, if one was given, in its own argument
    // list.
    if (arguments.file) window << QString::fromLocal8Bit(*arguments.file);
    return app::RunShowingExceptions([&application, &window, &settings] {
        application->setWindowIcon(ProgramIcon());
        TForm1 form(window);
        // make_shared copies the settings into an object the form shares.
        form.AttachSettings(std::make_shared<app::WindowSettings>(settings));
        form.show();
        form.OfferRecovery();
        QCoreApplication::exec();
    });
}
