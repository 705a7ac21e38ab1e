#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace segvane::app {

// The exit status when no window can be opened.
constexpr int kNoDisplayStatus = 1;

// Reads an environment variable: its value, or null when it is not set.
using EnvironmentReader = std::function<const char*(const char* name)>;

// Why no window can be opened, checked before the application object is made (Qt aborts the
// program when its platform finds no display); empty when one can. `defaultPlatform` is the
// platform Qt takes when QT_QPA_PLATFORM names none, empty when Qt does not say. Of the platforms
// QT_QPA_PLATFORM lists
// ("wayland;xcb", each maybe with ":options"), one must have its display: xcb needs DISPLAY,
// wayland WAYLAND_DISPLAY, and the others (offscreen, vnc, linuxfb...) none. Without
// QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY will do, as the desktop session picks.
std::string MissingDisplay(std::string_view defaultPlatform, const EnvironmentReader& environment);

// The same for this process.
std::string MissingDisplay();

// Turns a fatal error of Qt while the application object is made (a display that is named but
// cannot be reached, a platform that cannot be loaded) into a line on standard error, after
// `program` and a colon, and exit status kNoDisplayStatus instead of an abort. Ends when the object
// goes.
class FatalStartGuard {
public:
    explicit FatalStartGuard(const char* program);
    ~FatalStartGuard();
    FatalStartGuard(const FatalStartGuard&) = delete;
    FatalStartGuard& operator=(const FatalStartGuard&) = delete;
};

}  // namespace segvane::app
