#include "input_files.h"

#include <fnmatch.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

namespace segvane::cli {
namespace {

namespace fs = std::filesystem;

class Lister {
public:
    Lister(const InputSources& sources, InputFiles& found) : sources_(sources), found_(found) {}

    void Add(const std::string& name) {
        std::error_code error;
        if (sources_.recursive && name != "-" && fs::is_directory(name, error)) {
            Walk(name);
        } else {
            found_.files.push_back(name);  // anything else fails, if it does, when it is read
        }
    }

private:
    void Walk(const fs::path& folder) {
        std::error_code error;
        std::vector<fs::directory_entry> entries;
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            entries.push_back(*it);
        }
        if (error) {
            found_.errors.push_back(folder.string() + ": " + error.message());
            return;
        }
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return a.path().filename() < b.path().filename();
        });
        for (const fs::directory_entry& entry : entries) {
            if (entry.is_symlink(error)) continue;
            if (entry.is_directory(error)) {
                Walk(entry.path());
            } else if (entry.is_regular_file(error) && Included(entry.path().filename().string())) {
                found_.files.push_back(entry.path().string());
            }
        }
    }

    bool Included(const std::string& name) const {
        if (sources_.includes.empty()) return true;
        return std::any_of(
            sources_.includes.begin(), sources_.includes.end(),
            [&](const std::string& glob) { return fnmatch(glob.c_str(), name.c_str(), 0) == 0; });
    }

    const InputSources& sources_;
    InputFiles& found_;
};

}  // namespace

InputFiles ListInputFiles(const std::vector<std::string>& operands, const InputSources& sources) {
    InputFiles found;
    Lister lister(sources, found);
    for (const std::string& operand : operands) lister.Add(operand);
    if (!sources.hasFilesFrom) return found;
    const bool standardInput = sources.filesFrom == "-";
    std::ifstream file;
    if (!standardInput) {
        std::error_code error;
        if (fs::is_directory(sources.filesFrom, error)) {
            found.errors.push_back(sources.filesFrom + ": " +
                                   std::generic_category().message(EISDIR));
            return found;
        }
        file.open(sources.filesFrom, std::ios::binary);
        if (!file) {
            found.errors.push_back(sources.filesFrom + ": " +
                                   std::generic_category().message(errno != 0 ? errno : ENOENT));
            return found;
        }
    }
    std::istream& names = standardInput ? std::cin : file;
    for (std::string name; std::getline(names, name);) {
        if (name.ends_with('\r')) name.pop_back();
        // A listed "-" is a file of that name, not standard input.
        if (!name.empty()) lister.Add(name == "-" ? "./-" : name);
    }
    if (names.bad()) found.errors.push_back(sources.filesFrom + ": cannot be read to its end");
    return found;
}

}  // namespace segvane::cli
