/*
 * Reads the window's command line. ParseWindowArguments takes options from OptionReader until
 * help, --version, an unknown option or the end. It then reads the operands as the optional file.
 * kWindowHelp is the text that --help prints.
 */
#include "window_arguments.h"

#include "option_reader.h"

namespace segvane::app {

const char* const kWindowHelp =
    R"(Usage: segvane [OPTION]... [FILE]
Opens the HL7 v2 message file FILE in a window for viewing and editing, or an
empty window without one.

  -h, --help            show this help and exit
      --version         show the version and exit
      --reset-settings  forget the window's size, docks and recent files first

The window needs a display: DISPLAY (X11) or WAYLAND_DISPLAY (Wayland), or
QT_QPA_PLATFORM naming a Qt platform that has none (offscreen).

Exit status: 0 when the window was closed, 1 when no window can be opened or
the settings cannot be reset, 2 for bad usage.
)";

WindowArguments ParseWindowArguments(const std::vector<std::string>& arguments) {
    WindowArguments parsed;
    cli::OptionReader reader(arguments);
    while (reader.Next()) {
        const std::string& argument = reader.option();
        // Help or --version returns at once, so later options and any operands are never checked.
        // For "--reset-settings --version", version and resetSettings are both true.
        if (reader.IsHelp() || argument == "--version") {
            (argument == "--version" ? parsed.version : parsed.help) = true;
            return parsed;
        }
        if (argument == "--reset-settings") {
            parsed.resetSettings = true;
            continue;
        }
        // The first unknown option ends parsing, and file stays unset.
        parsed.error = "unknown option '" + argument + "'";
        return parsed;
    }
    const std::vector<std::string>& files = reader.operands();
    // Two or more operands are an error, and no file is set.
    if (files.size() > 1) {
        parsed.error = "only one FILE is opened";
    } else if (!files.empty()) {
        parsed.file = files.front();
    }
    return parsed;
}

}  // namespace segvane::app
