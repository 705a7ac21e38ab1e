/*
 * Decides, from the environment alone, whether Qt will find a display, and turns a fatal Qt
 * message during start-up into one line on standard error and a plain exit. MissingDisplay strips
 * each platform's ":options", maps the platform to the variable it needs and checks that variable
 * through the reader it is given, so any environment can be checked. FatalStartGuard installs a
 * message handler and keeps the program name and the previous handler in file-scope variables,
 * putting the previous handler back when it goes.
 */
#include "display_check.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace segvane::app {

namespace {

// A variable set to the empty string counts as unset.
bool IsSet(const EnvironmentReader& environment, const char* name) {
    const char* value = environment(name);
    return value != nullptr && *value != '\0';
}

// The variable that `platform` needs set to reach its display; null when it needs none.
const char* DisplayVariable(std::string_view platform) {
    // "xcb:opt" becomes "xcb"; a name with no colon stays whole, since find returns npos and
    // substr then takes everything.
    platform = platform.substr(0, platform.find(':'));
    if (platform == "xcb") return "DISPLAY";
    // starts_with also covers names that begin with "wayland" and go on, such as "wayland-egl".
    if (platform.starts_with("wayland")) return "WAYLAND_DISPLAY";
    return nullptr;
}

}  // namespace

std::string MissingDisplay(std::string_view defaultPlatform, const EnvironmentReader& environment) {
    const char* chosen = environment("QT_QPA_PLATFORM");
    if (chosen == nullptr || *chosen == '\0') {
        // A known default needing no variable passes; an empty default, Qt not saying, falls
        // through to the two variables.
        const bool needsNone =
            !defaultPlatform.empty() && DisplayVariable(defaultPlatform) == nullptr;
        if (needsNone || IsSet(environment, "DISPLAY") || IsSet(environment, "WAYLAND_DISPLAY")) {
            return {};
        }
        return "no display to open the window on: DISPLAY and WAYLAND_DISPLAY are not set";
    }
    std::vector<std::string_view> unset;  // the variables the listed platforms need
    // With "wayland;xcb" and only DISPLAY set, wayland records WAYLAND_DISPLAY as unset, then xcb
    // finds DISPLAY and the check passes: one platform that can reach its display is enough.
    for (std::string_view platforms = chosen; !platforms.empty();) {
        const std::size_t end = std::min(platforms.find(';'), platforms.size());
        const char* variable = DisplayVariable(platforms.substr(0, end));
        if (variable == nullptr || IsSet(environment, variable)) return {};
        // A variable needed by two entries is recorded once, so the message names it once.
        if (std::ranges::find(unset, variable) == unset.end()) unset.push_back(variable);
        // Skips the entry and its ';'; min keeps the last entry, which has no ';', from stepping
        // past the end.
        platforms.remove_prefix(std::min(end + 1, platforms.size()));
    }
    if (unset.empty()) return {};
    const std::string start =
        "no display to open the window on: QT_QPA_PLATFORM is '" + std::string(chosen) + "' and ";
    // Only xcb and wayland need a variable, so at most two are recorded: one gives "X is not set",
    // two give "neither X nor Y is set".
    return unset.size() == 1 ? start + std::string(unset[0]) + " is not set"
                             : start + "neither " + std::string(unset[0]) + " nor " +
                                   std::string(unset[1]) + " is set";
}

std::string MissingDisplay() {
    return MissingDisplay(QGuiApplication::platformName().toStdString(), std::getenv);
}

namespace {

// A plain message handler takes no extra state, so ExitOnFatal reads these; FatalStartGuard sets
// them.
const char* guardedProgram = nullptr;
QtMessageHandler previousHandler = nullptr;

// Messages below fatal go on to the handler installed before. A fatal one prints only its first
// line and ends with _Exit, which runs no destructors or atexit handlers, so the abort that would
// follow the handler is never reached.
void ExitOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (previousHandler != nullptr) previousHandler(type, context, message);
        return;
    }
    const QString firstLine = message.section(QLatin1Char('\n'), 0, 0);
    std::fprintf(stderr, "%s: cannot open the window: %s\n", guardedProgram,
                 firstLine.toLocal8Bit().constData());
    std::_Exit(kNoDisplayStatus);
}

}  // namespace

FatalStartGuard::FatalStartGuard(const char* program) {
    guardedProgram = program;
    previousHandler = qInstallMessageHandler(ExitOnFatal);
}

FatalStartGuard::~FatalStartGuard() {
    qInstallMessageHandler(previousHandler);
}

}  // namespace segvane::app
