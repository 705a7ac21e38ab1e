/*
 * Builds the --version line from the program's version resource, and writes help or version text
 * with a write and flush whose results are both checked.
 */
#include "program_output.h"

#include <cstdio>
#include <variant>

#include "form/version_info.h"

namespace segvane::cli {

std::string VersionLine(std::string_view program) {
    const auto version = core::QueryVersionInfo(core::ProgramVersionInfo(),
                                                "\\StringFileInfo\\040904E4\\FileVersion");
    std::string line(program);
    // When the version cannot be read, the line is the program name alone.
    if (version) line += " " + std::string(std::get<std::string_view>(*version));
    return line;
}

int WriteStandardOutput(std::string_view text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return written && std::fflush(stdout) == 0 ? 0 : 2;
}

}  // namespace segvane::cli
