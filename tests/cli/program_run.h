// Runs a command-line program as a user would: fixture files in a folder of the test's own, the
// program started by the shell there, its output, error output and exit status checked.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace segvane::test {

namespace fs = std::filesystem;

inline std::string ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Fixture files in a folder of this process's own, removed at the end.
class FixtureFolder {
public:
    FixtureFolder(const std::string& prefix,
                  const std::vector<std::pair<std::string, std::string>>& files)
        : folder_(fs::temp_directory_path() / (prefix + std::to_string(getpid()))) {
        fs::create_directories(folder_);
        for (const auto& [name, bytes] : files) {
            std::ofstream(folder_ / name, std::ios::binary) << bytes;
        }
    }
    ~FixtureFolder() { fs::remove_all(folder_); }
    const fs::path& Path() const { return folder_; }

private:
    fs::path folder_;
};

inline std::string ShellQuoted(const std::string& argument) {
    std::string quoted = "'";
    for (const char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Takes every permission from a fixture file; false when the user reads it all the same (the
// superuser), so that a check of an unreadable file would prove nothing.
inline bool MakeUnreadable(const fs::path& file) {
    fs::permissions(file, fs::perms::none);
    return geteuid() != 0;
}

struct ProgramResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `program` in `folder` with the given arguments, standard input from a fixture file there
// or empty.
inline ProgramResult RunIn(const fs::path& folder, const std::string& program,
                           const std::vector<std::string>& arguments,
                           const std::string& input = "") {
    std::string command = "cd " + ShellQuoted(folder.string()) + " && " + program;
    for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
    command += " <" + (input.empty() ? std::string("/dev/null") : ShellQuoted(input));
    command += " >out.txt 2>err.txt";
    const int raw = std::system(command.c_str());
    ProgramResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadWholeFile(folder / "out.txt");
    result.err = ReadWholeFile(folder / "err.txt");
    return result;
}

struct ProgramCase {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err = "";    // a part of the error output; empty: no error output at all
    std::string input = "";  // the fixture on standard input
};

inline void CheckRun(const fs::path& folder, const std::string& program, const ProgramCase& c) {
    std::string line;
    for (const std::string& argument : c.arguments) line += argument + " ";
    SCOPED_TRACE(line);
    const ProgramResult result = RunIn(folder, program, c.arguments, c.input);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    if (c.err.empty()) {
        EXPECT_EQ(result.err, "");
    } else {
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
}

}  // namespace segvane::test
