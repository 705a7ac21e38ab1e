/*
 * Expands segvane-query's FILE operands and its --files-from list into the ordered list of files
 * to read. A Lister holds the sources and the result. Its Add either walks a folder, when
 * `recursive` is set, or appends the name without checking it, and Walk lists a folder, sorts it
 * and recurses. ListInputFiles adds the operands first and then each line of the names file.
 * Errors are collected rather than ending the listing.
 */
#include "input_files.h"

#include <fnmatch.h>

#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "hl7/message_reader.h"

namespace segvane::cli {
namespace {

namespace fs = std::filesystem;

class Lister {
public:
    Lister(const InputSources& sources, InputFiles& found) : sources_(sources), found_(found) {}

    void Add(const std::string& name) {
        std::error_code error;
        // A name that does not exist or cannot be examined is not a directory here, so it is kept
        // as a file and fails only when it is read; "-" is never examined.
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
        // All entries are gathered first so they can be sorted; one iteration error drops the
        // whole folder, with none of its files listed, and records a single error for it.
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            entries.push_back(*it);
        }
        if (error) {
            found_.errors.push_back(
                core::SystemError(error.value(), core::Operation::Read, folder.string()));
            return;
        }
        // The sort is by name alone, with files and folders mixed: a folder "b" is walked after
        // "a.hl7" and before "c.hl7".
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return a.path().filename() < b.path().filename();
        });
        for (const fs::directory_entry& entry : entries) {
            // The link test comes first because the directory and file tests follow links; a check
            // that fails reads as false, so such an entry is skipped without an error.
            if (entry.is_symlink(error)) continue;
            if (entry.is_directory(error)) {
                Walk(entry.path());
            } else if (entry.is_regular_file(error) && Included(entry.path().filename().string())) {
                found_.files.push_back(entry.path().string());
            }
        }
    }

    bool Included(const std::string& name) const {
        // With no patterns given, every regular file below the folder is kept.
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
    const core::Result<std::FILE*> opened =
        standardInput ? core::Result<std::FILE*>(stdin) : core::OpenForReading(sources.filesFrom);
    if (!opened) {
        found.errors.push_back(opened.error());
        return found;
    }
    std::FILE* names = *opened;
    char* line = nullptr;
    std::size_t room = 0;
    // getline grows `line` as it needs to; a negative length means end of file or an error, and
    // ferror below tells which.
    for (ssize_t length; (length = getline(&line, &room, names)) >= 0;) {
        std::string_view name(line, static_cast<std::size_t>(length));
        // The LF goes first, then a CR before it: "a.hl7\r\n" and "a.hl7\r" both give "a.hl7".
        if (name.ends_with('\n')) name.remove_suffix(1);
        if (name.ends_with('\r')) name.remove_suffix(1);
        // A listed "-" is a file of that name, not standard input.
        if (!name.empty()) lister.Add(name == "-" ? "./-" : std::string(name));
    }
    std::free(line);
    // The names read before the failure have already been added; the error is recorded alongside
    // them.
    if (std::ferror(names)) {
        found.errors.push_back({core::ErrorCode::ReadFailed, core::Operation::Read,
                                sources.filesFrom, "cannot be read to its end", 0});
    }
    // Standard input belongs to the process and is left open.
    if (!standardInput) std::fclose(names);
    return found;
}

}  // namespace segvane::cli
