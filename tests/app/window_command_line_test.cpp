// The window's command line: read before Qt starts, so that help, the version, usage errors and a
// missing display are answered on the terminal, without a display and without an abort.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "display_check.h"
#include "program_run.h"
#include "window_arguments.h"

namespace {

using namespace segvane;

// The window's program with no display in its environment, and with `environment` set.
std::string Headless(const std::string& environment = "") {
    return "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + environment + " " +
           test::ShellQuoted(SEGVANE_WINDOW_PROGRAM);
}

struct HeadlessCase {
    std::string environment;
    test::ProgramCase run;
};

TEST(WindowProgram, AnswersOnTheTerminalWithoutADisplay) {
    // The folder holds one file, a.hl7, a single MSH segment; b.hl7 in the two-file case is never
    // created, and the expected answer there is the usage error with status 2.
    const test::FixtureFolder folder("segvane-window-", {{"a.hl7", "MSH|^~\\&|S\r"}});
    const std::string help = app::kWindowHelp;
    // Help goes to standard output with status 0 wherever -h stands, even after a file. A usage
    // error gives status 2 and an empty standard output. Each case that would need a display gives
    // status 1, and the expected error text is matched as a part of the error output.
    const std::vector<HeadlessCase> cases = {
        {"", {{"--help"}, 0, help}},
        {"", {{"a.hl7", "-h"}, 0, help}},
        {"", {{"--frobnicate", "a.hl7"}, 2, "", "segvane: unknown option '--frobnicate'\n"}},
        {"", {{"a.hl7", "b.hl7"}, 2, "", "segvane: only one FILE is opened\n"}},
        // A file to open and no display: one line and status 1, not Qt's abort.
        {"", {{"a.hl7"}, 1, "", "segvane: no display to open the window on"}},
        {"", {{"--reset-settings"}, 1, "", "segvane: no display to open the window on"}},
        {"QT_QPA_PLATFORM=xcb",
         {{"a.hl7"}, 1, "", "QT_QPA_PLATFORM is 'xcb' and DISPLAY is not set\n"}},
        // A platform that passes the check but that Qt cannot start: still status 1.
        {"QT_QPA_PLATFORM=segvane-none",
         {{"--", "a.hl7"}, 1, "", "segvane: cannot open the window: "}},
    };
    // The trace names the environment so that cases with the same arguments can be told apart;
    // CheckRun traces the arguments itself.
    for (const HeadlessCase& c : cases) {
        SCOPED_TRACE(c.environment);
        test::CheckRun(folder.Path(), Headless(c.environment), c.run);
    }
    // The missing-display error must be a single line, so its first newline has to be its last
    // byte.
    const test::ProgramResult missing = test::RunIn(folder.Path(), Headless(), {"a.hl7"});
    EXPECT_EQ(missing.err.find('\n'), missing.err.size() - 1) << missing.err;
}

TEST(WindowProgram, PrintsTheVersionOfEveryProgram) {
    const test::FixtureFolder folder("segvane-versions-", {});
    // The window's --version line must start with "segvane ". Everything after the word "segvane"
    // (the space, the version and the newline) is kept as the suffix every program must share.
    const std::string window = test::RunIn(folder.Path(), Headless(), {"--version"}).out;
    ASSERT_EQ(window.rfind("segvane ", 0), 0u) << window;
    const std::string version = window.substr(std::string("segvane").size());
    // More than two bytes, so a line holding only the space and the newline, with no version
    // between them, fails.
    EXPECT_GT(version.size(), 2u) << window;
    // Each other program must print its own name followed by exactly the same suffix, so all four
    // programs report one version.
    for (const auto& [name, program] :
         std::map<std::string, std::string>{{"segvane-query", SEGVANE_QUERY_PROGRAM},
                                            {"segvane-diff", SEGVANE_DIFF_PROGRAM},
                                            {"segvane-mllp", SEGVANE_MLLP_PROGRAM}}) {
        test::CheckRun(folder.Path(), test::ShellQuoted(program),
                       {{"--version"}, 0, name + version});
    }
}

TEST(WindowArguments, ReadsOneFileAfterTheOptions) {
    // file is nullopt when no file is given and also when parsing fails; error stays empty on
    // success.
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> file;
        std::string error = "";
    };
    // "--" ends the options, so "--help" after it is the file to open. "-" alone is a file name,
    // not an option. A second argument after "--" is a second file and an error, even though it
    // looks like an option.
    const std::vector<Case> cases = {
        {{}, std::nullopt},
        {{"a.hl7"}, "a.hl7"},
        {{"--", "--help"}, "--help"},
        {{"-"}, "-"},
        {{"-x"}, std::nullopt, "unknown option '-x'"},
        {{"--", "a.hl7", "-b"}, std::nullopt, "only one FILE is opened"},
    };
    for (const Case& c : cases) {
        const app::WindowArguments parsed = app::ParseWindowArguments(c.arguments);
        EXPECT_EQ(parsed.file, c.file) << c.arguments.size();
        EXPECT_EQ(parsed.error, c.error);
        // No case in the table asks for help or the version.
        EXPECT_FALSE(parsed.help || parsed.version);
    }
    // --version is reported even after a file and before an unknown option.
    EXPECT_TRUE(app::ParseWindowArguments({"a.hl7", "--version", "-x"}).version);
    // --reset-settings is a flag that leaves the file to open as given.
    const app::WindowArguments reset = app::ParseWindowArguments({"--reset-settings", "a.hl7"});
    EXPECT_TRUE(reset.resetSettings);
    EXPECT_EQ(reset.file, "a.hl7");
    EXPECT_FALSE(app::ParseWindowArguments({"a.hl7"}).resetSettings);
}

// MissingDisplay takes the platform Qt uses by default and a lookup for environment variables. It
// returns an empty string when a window can open, or else text naming the variables that are
// missing.
TEST(MissingDisplay, NeedsTheDisplayOfAPlatformThatQtTries) {
    struct Case {
        std::string defaultPlatform;
        std::map<std::string, std::string> environment;
        std::string problem;  // a part of the problem; empty: a window can open
    };
    // QT_QPA_PLATFORM overrides the default platform, and an empty DISPLAY counts as unset.
    // Options after ':' (xcb:nograb) do not change the platform. A ';' list passes when any one of
    // its platforms has its display. offscreen, minimal and vnc need no display, and an empty
    // default asks for DISPLAY or WAYLAND_DISPLAY.
    const std::vector<Case> cases = {
        {"xcb", {}, "DISPLAY and WAYLAND_DISPLAY are not set"},
        {"xcb", {{"DISPLAY", ""}}, "DISPLAY and WAYLAND_DISPLAY are not set"},
        {"xcb", {{"DISPLAY", ":0"}}, ""},
        {"xcb", {{"WAYLAND_DISPLAY", "wayland-0"}}, ""},
        {"", {}, "DISPLAY and WAYLAND_DISPLAY are not set"},
        {"", {{"DISPLAY", ":0"}}, ""},
        {"offscreen", {}, ""},
        {"xcb", {{"QT_QPA_PLATFORM", "offscreen"}}, ""},
        {"xcb", {{"QT_QPA_PLATFORM", "minimal"}}, ""},
        {"xcb", {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "w"}}, "DISPLAY is not set"},
        {"xcb", {{"QT_QPA_PLATFORM", "xcb:nograb"}, {"DISPLAY", ":1"}}, ""},
        {"xcb", {{"QT_QPA_PLATFORM", "wayland-egl"}}, "'wayland-egl' and WAYLAND_DISPLAY is not"},
        {"xcb", {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}}, ""},
        {"xcb", {{"QT_QPA_PLATFORM", "wayland;xcb"}}, "neither WAYLAND_DISPLAY nor DISPLAY is set"},
        {"xcb", {{"QT_QPA_PLATFORM", "xcb;vnc"}}, ""},
    };
    for (const Case& c : cases) {
        const std::string problem =
            app::MissingDisplay(c.defaultPlatform, [&c](const char* name) -> const char* {
                const auto found = c.environment.find(name);
                return found == c.environment.end() ? nullptr : found->second.c_str();
            });
        // The trace shows the value of the alphabetically first variable (std::map orders by key),
        // or the default platform when the map is empty.
        SCOPED_TRACE(c.environment.empty() ? c.defaultPlatform : c.environment.begin()->second);
        if (c.problem.empty()) {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}

}  // namespace
