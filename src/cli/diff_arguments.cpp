/*
 * Turns segvane-diff's arguments into a DiffArguments and holds the text --help prints.
 * ParseDiffArguments walks the options through an OptionReader and returns at the first help,
 * version or usage error, with only that flag or message set. Once the options are read, it checks
 * the --summary/--count pair, chooses the output, and then checks the two operands. The --key
 * paths go to `keys` and the --ignore paths go to `options.ignore`, each list read by
 * core::ReadPathList.
 */
#include "diff_arguments.h"

#include "option_reader.h"

namespace segvane::cli {

// The options described here are the ones ParseDiffArguments accepts, so an option added or
// changed in one needs the same change in the other.
const char* const kDiffHelp =
    R"(Usage: segvane-diff [OPTION]... LEFT RIGHT
Compares the HL7 v2 messages of two files element by element and prints one
line per difference:
  PAIR<tab>PATH<tab>LEFT-VALUE<tab>RIGHT-VALUE
PAIR is the pair's number (messages pair in order: the first of LEFT with the
first of RIGHT...) or, with --key, the key value. PATH is written as
segvane-query writes paths: PID-5.1, OBX[2]-5, PID-3[2].

Segments are aligned by their names, so that an inserted or removed segment is
one difference; aligned segments are compared field by field, repetition by
repetition, component by component and subcomponent by subcomponent, and a
difference is reported at the finest level both sides have. An element or a
segment on one side only is reported at its own level: a segment as SEG[occ]
numbered on its own side, its whole text as the value there; a message on one
side only as the path MSH with its MSH-10. Elements of aligned segments carry
the left side's occurrence. Trailing empty elements equal absent ones
(PID|1|| equals PID|1). Each message is read with its own delimiters and
values are compared decoded (\F\ \S\ \T\ \R\ \E\ \Xhh..\), so the same text
written with other delimiters or other escapes is equal; MSH-1 and MSH-2 are
compared as written. Values are printed decoded, control bytes as \Xhh\.

Options:
      --key PATH[,PATH...]
                        pair messages by the values of the paths (the first
                        occurrence of each path's segment) instead of in
                        order; several keys are joined with '^' in PAIR.
                        Equal keys pair in order of appearance; pairs come
                        in LEFT's order, then RIGHT's messages left over.
                        --key can be repeated
      --ignore PATH[,PATH...]
                        leave out the elements at and below the paths
                        (MSH-7,MSH-10 between two runs); a segment name
                        leaves out the whole segment; a number not written
                        stands for every one (PID-5.1: in every repetition);
                        --ignore can be repeated
      --raw             compare and print values as written, escape sequences
                        and all
      --summary         print instead, for each path, how many pairs differ
                        there, most first: PATH<tab>N of PAIRS
      --count           print instead the number of pairs that differ
  -h, --help            show this help and exit
      --version         show the version and exit

Segments end at CR, LF or CR LF, in any mix. A message runs from its MSH
segment to the next; batch segments (FHS, BHS, BTS, FTS) belong to no message.
One of LEFT and RIGHT can be - for standard input; with --key a RIGHT that is
standard input or a pipe is first copied to a private temporary file.

Exit status: 0 when nothing differs, 1 when something does, 2 for bad usage or
when a file could not be read.
)";

namespace {

// Reads a list of paths separated by commas into `paths`; a usage error, or empty.
std::string ReadPaths(const std::string& option, const std::string& list,
                      std::vector<core::Path>& paths) {
    const std::string error = core::ReadPathList(list, paths);
    // ReadPathList gives an empty string when the list was read; any other text is prefixed with
    // the option, so a bad path in --key comes back as "bad --key path " followed by
    // ReadPathList's text.
    return error.empty() ? error : "bad " + option + " path " + error;
}

}  // namespace

DiffArguments ParseDiffArguments(const std::vector<std::string>& arguments) {
    DiffArguments parsed;
    // Kept as two flags until the loop ends, so the conflict between them is reported whatever
    // their order on the line, and the output is chosen once.
    bool summary = false, count = false;
    OptionReader reader(arguments);
    while (reader.Next()) {
        const std::string& argument = reader.option();
        // Help and version return at once, so the options after them and the operands are not
        // checked: "a.hl7 --help --bogus" asks for help, while "--bogus --help" stops at the
        // unknown option first.
        if (reader.IsHelp()) {
            parsed.help = true;
            return parsed;
        } else if (argument == "--version") {
            parsed.version = true;
            return parsed;
        } else if (argument == "--raw") {
            parsed.options.raw = true;
        } else if (argument == "--summary") {
            summary = true;
        } else if (argument == "--count") {
            count = true;
        } else if (reader.Takes("--key") || reader.Takes("--ignore")) {
            // Takes matched one of the two names; the option's prefix tells which one, and it
            // picks both the message and the list the paths go into.
            const bool key = argument.starts_with("--key");
            const std::string option = key ? "--key" : "--ignore";
            if (reader.missingValue()) {
                parsed.error = option + " needs PATH[,PATH...]";
                return parsed;
            }
            // On success this sets the error back to empty, so the loop goes on; any text stops
            // the parse at this option.
            parsed.error =
                ReadPaths(option, reader.value(), key ? parsed.keys : parsed.options.ignore);
            if (!parsed.error.empty()) return parsed;
        } else {
            parsed.error = "unknown option '" + argument + "'";
            return parsed;
        }
    }
    // Checked after the loop, so "--count a b --summary" is refused just as "--summary --count a
    // b" is.
    if (summary && count) {
        parsed.error = "--summary and --count cannot be used together";
        return parsed;
    }
    // With neither flag the output stays Differences, one line per difference.
    parsed.output = summary ? core::DiffOutput::Summary
                    : count ? core::DiffOutput::Count
                            : core::DiffOutput::Differences;
    const std::vector<std::string>& files = reader.operands();
    // Zero or one file asks for both sides; three or more is refused as too many.
    if (files.size() != 2) {
        parsed.error =
            files.size() < 2 ? "LEFT and RIGHT files are needed" : "only two files are compared";
        return parsed;
    }
    // Standard input can be read for only one side, so "- -" is refused, while "- right.hl7" and
    // "left.hl7 -" are accepted.
    if (files[0] == "-" && files[1] == "-") {
        parsed.error = "standard input (-) can stand for one side only";
        return parsed;
    }
    parsed.left = files[0];
    parsed.right = files[1];
    return parsed;
}

}  // namespace segvane::cli
