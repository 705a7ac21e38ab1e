#pragma once

#include <optional>
#include <string>
#include <vector>

namespace segvane::app {

// What the window's command line asks for: help, the version, or a window with the file given.
struct WindowArguments {
    bool help = false;
    bool version = false;
    bool resetSettings = false;       // forget the window's settings before it opens
    std::optional<std::string> file;  // the file to open; none: an empty window
    std::string error;                // a usage error, empty when the line was understood
};

// Reads the arguments after the program's name.
WindowArguments ParseWindowArguments(const std::vector<std::string>& arguments);

// The text --help prints.
extern const char* const kWindowHelp;

}  // namespace segvane::app
