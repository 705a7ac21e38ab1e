// segvane-query: prints values, messages or counts selected by HL7 paths from message files.
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archives/gzip_stream.h"
#include "definitions/hl7_describe.h"
#include "error/error.h"
#include "error/result.h"
#include "hl7/message_reader.h"
#include "program_output.h"
#include "query/hl7_query.h"
#include "query_arguments.h"

namespace {

constexpr const char* kProgram = "segvane-query";

void Complain(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
}

// Runs the query over the files; gives the exit status.
int RunQuery(const segvane::cli::QueryArguments& arguments) {
    using namespace segvane;
    using cli::InputFiles, cli::ListInputFiles;
    core::OutputBuffer out(stdout);
    core::Query query(arguments.options);
    // Values and tables match by what they write; the rest by the messages selected.
    const bool values = arguments.options.output == core::QueryOptions::Output::Values ||
                        arguments.options.output == core::QueryOptions::Output::Table;
    const InputFiles inputs = ListInputFiles(arguments.files, arguments.sources);
    // Names go with the output whenever more than one file could contribute. This includes -r or
    // --files-from even when they yield a single file, so the output looks the same however many
    // files are found.
    const bool labelled =
        inputs.files.size() > 1 || arguments.sources.recursive || arguments.sources.hasFilesFrom;
    // Listing faults are printed before any file is read and already make the exit status 2.
    bool failed = !inputs.errors.empty(), matched = false;
    for (const core::Error& error : inputs.errors) Complain(core::PathAndReason(error));
    for (const std::string& file : inputs.files) {
        const bool standardInput = file == "-";
        const std::string name = standardInput ? "(standard input)" : file;
        const core::Result<std::FILE*> opened =
            standardInput ? core::Result<std::FILE*>(stdin) : core::OpenForReading(file);
        std::optional<core::Error> error;
        if (!opened) {
            error = opened.error();
        } else {
            std::FILE* stream = *opened;
            // Gzip is chosen by the file's name, not by its content.
            const bool gzip = archives::IsGzipName(file);
            const core::Query::StreamResult result = query.Run(
                [&](core::MessageReader& reader) {
                    return gzip ? archives::ReadGzipStream(stream, reader, name)
                                : core::ReadStream(stream, reader, name);
                },
                labelled ? name : std::string(), out);
            // Each file is closed right after its run, and standard input is left open.
            if (!standardInput) std::fclose(stream);
            if (!result.read) error = result.read.error();
            // Each skipped message flushes the output first, so that the complaint follows what
            // was printed before it. The rest of the file is still processed, but the status
            // becomes 2.
            for (const core::SkippedMessage& skipped : result.skipped) {
                out.Flush();
                Complain(name + ": message " + std::to_string(skipped.number) + " (line " +
                         std::to_string(skipped.firstLine) + ") is longer than --max-message (" +
                         std::to_string(arguments.options.maxMessageBytes) + " bytes): skipped");
                failed = true;
            }
            // A file that fails to read can still count as a match for what it produced before the
            // fault.
            matched = matched || (values ? result.lines > 0 : result.selected > 0);
        }
        // Open and read faults share this path; a read fault keeps the output already written for
        // that file.
        if (error) {
            out.Flush();  // what was read before the fault comes first
            Complain(core::PathAndReason(*error));
            failed = true;
        }
    }
    // Finish runs once after every file, with the same labelling as the runs.
    query.Finish(out, labelled);
    if (!out.Flush()) {
        Complain("cannot write the output: " + core::Reason(out.WriteError()));
        return 2;
    }
    // Any fault gives 2 even when something matched; otherwise 1 when nothing matched.
    return failed ? 2 : matched ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace segvane;
    const cli::QueryArguments arguments =
        cli::ParseQueryArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (arguments.help) return cli::WriteStandardOutput(cli::kQueryHelp);
    if (arguments.version) return cli::WriteStandardOutput(cli::VersionLine(kProgram) + "\n");
    if (!arguments.error.empty()) {
        Complain(arguments.error);
        std::fprintf(stderr, "Try '%s --help' for more information.\n", kProgram);
        return 2;
    }

    if (arguments.mode != cli::QueryArguments::Mode::Query) {
        // d[0] and d[1] are indexed without a check, so the parser must supply at least two
        // operands in these modes.
        const std::vector<std::string>& d = arguments.definition;
        const core::DescribedLines described =
            arguments.mode == cli::QueryArguments::Mode::Describe
                ? core::Describe(d[0], d[1])
                : core::DescribeTable(
                      d[0], d[1],
                      d.size() > 2 ? std::optional<std::string_view>(d[2]) : std::nullopt);
        for (const std::string& line : described.lines) std::printf("%s\n", line.c_str());
        if (!described.error.empty()) Complain(described.error);
        if (std::fflush(stdout) != 0) return 2;
        // A non-usage error with some lines still exits 0; only an empty result gives 1.
        return described.usage ? 2 : described.lines.empty() ? 1 : 0;
    }

    // Only RunQuery is guarded; memory failures while parsing or describing are not caught here.
    try {
        return RunQuery(arguments);
    } catch (const std::bad_alloc&) {
        // What was written so far stands; the rest could not be read.
        Complain("out of memory (--max-message leaves out messages larger than a size)");
        return 2;
    }
}
