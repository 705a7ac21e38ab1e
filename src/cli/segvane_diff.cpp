// segvane-diff: compares the HL7 messages of two files element by element.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "diff_arguments.h"
#include "error/error.h"
#include "error/result.h"
#include "hl7/message_pairing.h"
#include "hl7/message_reader.h"
#include "program_output.h"
#include "query/diff_report.h"
#include "query/hl7_query.h"
#include "seekable_input.h"

namespace {

using namespace segvane;

constexpr const char* kProgram = "segvane-diff";

void Complain(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
}

// A file given on the command line, opened for reading.
struct Input {
    core::NamedStream stream;  // named as error messages call it
    bool owned = false;        // closed at the end

    // Only streams opened by Open are closed; standard input stays open.
    ~Input() {
        if (owned && stream.file != nullptr) std::fclose(stream.file);
    }
};

// "-" takes stdin without ownership. On failure the path and reason are printed, and false tells
// main to exit with status 2.
bool Open(const std::string& file, Input& input) {
    const bool standardInput = file == "-";
    const core::Result<std::FILE*> opened =
        standardInput ? core::Result<std::FILE*>(stdin) : core::OpenForReading(file);
    if (!opened) {
        Complain(core::PathAndReason(opened.error()));
        return false;
    }
    input.stream = {*opened, standardInput ? "(standard input)" : file};
    input.owned = !standardInput;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const cli::DiffArguments arguments =
        cli::ParseDiffArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (arguments.help) return cli::WriteStandardOutput(cli::kDiffHelp);
    if (arguments.version) return cli::WriteStandardOutput(cli::VersionLine(kProgram) + "\n");
    if (!arguments.error.empty()) {
        Complain(arguments.error);
        std::fprintf(stderr, "Try '%s --help' for more information.\n", kProgram);
        return 2;
    }

    Input left, right;
    // If the right file cannot be opened, left's destructor still closes the left one.
    if (!Open(arguments.left, left) || !Open(arguments.right, right)) return 2;
    // The right side is made rereadable only when pairing by keys.
    if (!arguments.keys.empty()) {
        const core::Result<std::FILE*> seekable = cli::SeekableInput(right.stream);
        if (!seekable) {
            Complain(core::PathAndReason(seekable.error()));
            return 2;
        }
        // A regular file comes back unchanged. Otherwise the original is closed if owned, and the
        // temporary copy replaces it, owned so that the destructor closes it and frees its space.
        if (*seekable != right.stream.file) {
            if (right.owned) std::fclose(right.stream.file);
            right.stream.file = *seekable;
            right.owned = true;
        }
    }

    core::OutputBuffer out(stdout);
    core::DiffReport report(arguments.output, arguments.options, out);
    const auto take = [&report](const core::MessagePair& pair) { report.Take(pair); };
    const core::PairingResult result =
        core::PairStreams(left.stream, right.stream, arguments.keys, take);
    const bool failed = !result.left || !result.right;
    // The report is finished only when both sides were read to the end.
    if (!failed) report.Finish();
    // The report is flushed before any read fault is printed, so the compared output comes first.
    if (!out.Flush()) {
        Complain("cannot write the output: " + core::Reason(out.WriteError()));
        return 2;
    }
    for (const core::Result<void>* side : {&result.left, &result.right}) {
        if (!*side) Complain(core::PathAndReason(side->error()));
    }
    // 2 for any read fault, 1 when the report saw a difference, 0 when the files match.
    return failed ? 2 : report.AnyDifference() ? 1 : 0;
}
