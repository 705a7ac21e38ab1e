/*
 * Parses segvane-query's command line into QueryArguments. An OptionReader loop handles each
 * option as it comes, recording settings and at most one output option from kOutputOptions.
 * --help, --version, --describe and --table end the loop at once. After the loop, combinations of
 * options are checked and the operands are split: for tables and stats the leading operands that
 * parse as paths become columns, for the plain mode the first operand must be a PATH, and what
 * remains is the file list. Every error sets parsed.error and returns early, leaving the rest
 * unparsed.
 */
#include "query_arguments.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <optional>

#include "option_reader.h"

namespace segvane::cli {

using core::QueryOptions;

// The usage text; the checks in ParseQueryArguments hold to its promises, such as --include only
// with -r and --top only with --stats.
const char* const kQueryHelp =
    R"(Usage: segvane-query [OPTION]... PATH FILE...
       segvane-query [OPTION]... --messages FILE...
       segvane-query [OPTION]... --count FILE...
       segvane-query [OPTION]... --csv|--tsv PATH... FILE...
       segvane-query [OPTION]... --json FILE...
       segvane-query [OPTION]... --stats PATH... FILE...
       segvane-query --describe VERSION PATH|SEGMENT
       segvane-query --table VERSION TABLE [CODE]
Prints, for every message in the HL7 v2 files, the value at PATH: one line per
occurrence of the path's segment, an empty line where the element is absent, no
line for a message without the segment.

PATH is SEG[occ]-FIELD[rep].COMP.SUB with numbers from 1, brackets optional:
PID-5.1, OBX[2]-5, PID-3[2].1; SEG alone is the whole segment. Without [occ]
every occurrence of the segment is printed. A field without [rep] and without a
component is the whole field, repetitions and all; a component or subcomponent
without [rep] is read from the first repetition. MSH-1 is the field separator,
MSH-2 the encoding characters. Values are printed with their escape sequences
decoded (\F\ \S\ \T\ \R\ \E\ \Xhh..\) where they hold no lower delimiter.
A value is always one line: a control byte in a decoded value (below 0x20, and
0x7F; a decoded \X0A\ line break, say) is printed as \Xhh\ with its hex value.
--raw prints the escapes as written; --csv, --tsv and --json hold the exact
value.

Options:
  -n, --line-number     start each line with the message's number in its file
                        and the segment's line number in its file (12:87:)
      --raw             print values as written, escape sequences and all
      --where PATH=VALUE
                        select the messages where one of the values that
                        PATH gives equals VALUE (decoded, as printed without
                        --raw)
      --where PATH!=VALUE
                        select the messages where none of them does;
                        --where can be repeated, all must hold
      --messages        write each selected message exactly as its bytes stand
                        in the file, from its MSH line (a VT before it
                        included) to the next message or batch segment
      --count           print the number of selected messages
      --csv PATH...     write a table: a header row of the paths, then one row
                        per selected message with one cell per PATH (the
                        operands that read as paths; a FILE named like a path
                        is written ./NAME). A PATH without [occ] reads its
                        segment's first occurrence; a field without [rep]
                        gives its repetitions joined by --join. Cells are
                        decoded values in UTF-8 (a message in Windows-1252
                        converted), quoted as RFC 4180 says, rows end in CR LF
      --tsv PATH...     the same with tabs between cells and LF after rows; a
                        tab, CR, LF and backslash in a cell are written \t,
                        \r, \n and \\
      --each SEG        one row per occurrence of SEG: the columns of SEG
                        without [occ] read that occurrence, the others the
                        message; a message without SEG has no row
      --join TEXT       what stands between repetitions (default ~)
      --names           the header adds to each path its name in the standard,
                        in the version of the first message
      --stats PATH...   after the last file, for each PATH (read as --csv reads
                        it) over all selected messages: lines of PATH<tab>WHAT:
                        messages, with value (not empty), distinct values,
                        shortest and longest (length in bytes<tab>value), and
                        the most frequent values (top<tab>count<tab>value).
                        Exact up to 1000000 distinct values per PATH; past
                        that the distinct count is a HyperLogLog estimate and
                        the top counts come from Space-Saving, and their lines
                        end with a tab and "estimated ..."
      --top N           how many frequent values --stats shows (default 10)
      --json            write one line of JSON per selected message (JSON
                        Lines): {"message":N,"line":L,"segments":[{"name":
                        "PID","fields":[...]}]}, each field an array of
                        repetitions, of components, of subcomponents: decoded
                        strings in UTF-8; fields[0] is field 1
      --describe VERSION PATH
                        print the path, the standard's name, the data type and
                        the code table (four digits, empty when none) of a
                        field (PID-5), component (PID-5.1) or subcomponent
                        (PID-5.1.1) in that HL7 version; for a segment (PID),
                        its name and then one such line per field
      --table VERSION TABLE [CODE]
                        print CODE<tab>NAME for every code of a code table
                        (0001 or 1), or for the one code given
  -r, --recursive       read the files below each FILE that is a folder: names
                        sorted in each folder, symbolic links not followed
      --include GLOB    with -r, only the files whose name matches GLOB
                        (shell wildcards: '*.hl7'); can be repeated
      --files-from FILE
                        read also the files named in FILE, one a line (- for
                        standard input); folders among them as with -r
      --max-message SIZE
                        leave out, and report, each message longer than SIZE
                        bytes (K, M or G after the number: KiB, MiB, GiB;
                        default 1G); the exit status is then 2
  -h, --help            show this help and exit
      --version         show the version and exit

Memory stays bounded: the largest message kept plus a few MiB; bytes outside
messages are let go as they are read. Running out of memory stops the program
with a message and exit status 2.

Segments end at CR, LF or CR LF, in any mix. A message runs from its MSH
segment to the next; batch segments (FHS, BHS, BTS, FTS) belong to no message.
Line numbers count every line of the file. With several files (or -r, or
--files-from) every line starts with the file's name and a colon; --count
prints one line per file; a table gets a first column "file", JSON a "file"
member.

FILE - reads standard input. A FILE whose name ends in .gz is read as a gzip
archive (several members one after the other, as gzip -dc reads them); a
truncated or damaged archive is an error after the messages read before it.

Versions 2.1 to 2.7.1 are known; a later or in-between version uses the
nearest lower one (2.8 uses 2.7.1).

Exit status: 0 when something was printed (a row, for a table) or selected, 1
when nothing matched (or the standard defines no such element, segment, table
or code), 2 for bad usage, a file that could not be read to its end (an archive
cut short), a message left out for --max-message, or running out of memory.
)";

namespace {

// A usage error about one argument: "what 'argument': why".
std::string About(const char* what, const std::string& argument, const std::string& why) {
    // About("bad path", "PID-x", why) gives "bad path 'PID-x': why".
    return std::string(what) + " '" + argument + "': " + why;
}

}  // namespace

namespace {

// The options that choose what is written instead of the value at one PATH.
struct OutputOption {
    const char* name;
    QueryOptions::Output output;
    // Matters only for --csv and --tsv, but --stats also copies it into options.table.format and
    // so gets Csv.
    core::TableFormat format = core::TableFormat::Csv;
};
constexpr OutputOption kOutputOptions[] = {
    {"--messages", QueryOptions::Output::Messages},
    {"--count", QueryOptions::Output::Count},
    {"--csv", QueryOptions::Output::Table, core::TableFormat::Csv},
    {"--tsv", QueryOptions::Output::Table, core::TableFormat::Tsv},
    {"--json", QueryOptions::Output::Json},
    {"--stats", QueryOptions::Output::Stats},
};

// An exact match only, so "--csv=X" is no output option and falls through to the later checks.
const OutputOption* FindOutputOption(const std::string& argument) {
    for (const OutputOption& option : kOutputOptions) {
        if (argument == option.name) return &option;
    }
    return nullptr;
}

// A size in bytes: digits, then optionally K, M or G for KiB, MiB or GiB; at least 1.
std::optional<std::size_t> ParseSize(const std::string& text) {
    // from_chars takes no sign or leading space, and 0 is refused. "200M" gives 200 with `stop` at
    // 'M', which is unit 1, so shift 20 and 209715200 bytes.
    std::size_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || value == 0) return std::nullopt;
    int shift = 0;
    if (stop != end) {
        // Exactly one character may follow the digits, so "5KB" is refused.
        if (stop + 1 != end) return std::nullopt;
        const std::string_view units = "KMG";
        // toupper lets "1g" stand for "1G".
        const std::size_t unit = units.find(static_cast<char>(std::toupper(*stop)));
        if (unit == std::string_view::npos) return std::nullopt;
        shift = 10 * static_cast<int>(unit + 1);
    }
    // The shift must not lose bits. With a 64-bit size_t and G, values up to 2^34 - 1 pass.
    if (value > (std::numeric_limits<std::size_t>::max() >> shift)) return std::nullopt;
    return value << shift;
}

// Moves the operands that read as paths, from the front, into `paths`; a FILE follows them.
void TakeLeadingPaths(std::vector<std::string>& operands, std::vector<core::Path>& paths) {
    // Stops at the first operand that is not a path. "PID-5 OBX-5 a.hl7" gives two columns and
    // leaves a.hl7, but a file named like a path is taken as a column.
    std::size_t taken = 0;
    for (; taken < operands.size(); ++taken) {
        core::ParsedPath path = core::ParsePath(operands[taken]);
        if (!path.ok()) break;
        paths.push_back(std::move(path.path));
    }
    operands.erase(operands.begin(), operands.begin() + static_cast<std::ptrdiff_t>(taken));
}

}  // namespace

QueryArguments ParseQueryArguments(const std::vector<std::string>& arguments) {
    QueryArguments parsed;
    QueryOptions& options = parsed.options;
    const OutputOption* output = nullptr;
    // These options have defaults that cannot show whether they were given, so the checks after
    // the loop use these flags.
    bool joinGiven = false, eachGiven = false, topGiven = false;
    OptionReader reader(arguments);
    while (reader.Next()) {
        const std::string& argument = reader.option();
        // Help wins over anything later on the line, even an unknown option; an error in an
        // earlier option has already returned.
        if (reader.IsHelp()) {
            parsed.help = true;
            return parsed;
        } else if (argument == "--version") {
            parsed.version = true;
            return parsed;
        } else if (argument == "-n" || argument == "--line-number") {
            options.lineNumbers = true;
        } else if (argument == "--raw") {
            options.raw = true;
        } else if (argument == "-r" || argument == "--recursive") {
            parsed.sources.recursive = true;
        } else if (reader.Takes("--include")) {
            if (reader.missingValue()) {
                parsed.error = "--include needs a pattern such as '*.hl7'";
                return parsed;
            }
            parsed.sources.includes.push_back(reader.value());
        } else if (reader.Takes("--files-from")) {
            if (reader.missingValue()) {
                parsed.error = "--files-from needs a FILE of names, or - for standard input";
                return parsed;
            }
            parsed.sources.filesFrom = reader.value();
            parsed.sources.hasFilesFrom = true;
        } else if (argument == "--names") {
            options.names = true;
        } else if (const OutputOption* chosen = FindOutputOption(argument)) {
            if (output != nullptr && output != chosen) {
                parsed.error =
                    std::string(output->name) + " and " + chosen->name + " cannot be used together";
                return parsed;
            }
            output = chosen;
        } else if (argument == "--describe" || argument == "--table") {
            const bool describe = argument == "--describe";
            parsed.mode = describe ? QueryArguments::Mode::Describe : QueryArguments::Mode::Table;
            // Everything after the option is taken as its operands, unread, so "--table 2.5 0001
            // -n" has "-n" as CODE.
            parsed.definition = reader.Rest();
            const std::size_t n = parsed.definition.size();
            // --describe needs exactly VERSION and PATH; --table needs 2 or 3 operands.
            if (describe ? n != 2 : (n < 2 || n > 3)) {
                parsed.error = describe ? "--describe takes VERSION and PATH"
                                        : "--table takes VERSION, TABLE and an optional CODE";
            } else if (options.lineNumbers || options.raw || output != nullptr ||
                       parsed.sources.recursive || parsed.sources.hasFilesFrom ||
                       !options.where.empty() || !reader.operands().empty()) {
                parsed.error = argument + " goes alone";
            }
            return parsed;
        } else if (reader.Takes("--where")) {
            if (reader.missingValue()) {
                parsed.error = "--where needs PATH=VALUE or PATH!=VALUE";
                return parsed;
            }
            const std::string& condition = reader.value();
            core::ParsedCondition where = core::ParseCondition(condition);
            if (!where.ok()) {
                parsed.error = About("bad condition", condition, where.error);
                return parsed;
            }
            options.where.push_back(std::move(where.condition));
        } else if (reader.Takes("--each")) {
            const core::ParsedPath segment = core::ParsePath(reader.value());
            // The missing-value check makes the parse of an empty value irrelevant. Field and
            // occurrence 0 keep only a bare segment: "OBX" passes, "OBX-5" and "OBX[2]" do not.
            if (reader.missingValue() || !segment.ok() || segment.path.field != 0 ||
                segment.path.occurrence != 0) {
                parsed.error = "--each needs a segment name such as OBX";
                return parsed;
            }
            options.table.each = segment.path.segment;
            eachGiven = true;
        } else if (reader.Takes("--max-message")) {
            // Parsed before the missing check; a missing value is empty, which ParseSize refuses
            // too.
            const std::optional<std::size_t> size = ParseSize(reader.value());
            if (reader.missingValue() || !size) {
                parsed.error = "--max-message needs a size such as 1G, 200M or 65536";
                return parsed;
            }
            options.maxMessageBytes = *size;
        } else if (reader.Takes("--top")) {
            const std::string& text = reader.value();
            std::size_t top = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), top);
            // The whole text must be digits, so "10x" and "-1" are refused; "0" is accepted.
            if (reader.missingValue() || error != std::errc() || end != text.data() + text.size()) {
                parsed.error = "--top needs a number";
                return parsed;
            }
            options.top = top;
            topGiven = true;
        } else if (reader.Takes("--join")) {
            if (reader.missingValue()) {
                parsed.error = "--join needs the text to put between repetitions";
                return parsed;
            }
            options.table.join = reader.value();
            joinGiven = true;
        } else {
            parsed.error = "unknown option '" + argument + "'";
            return parsed;
        }
    }

    std::vector<std::string> operands = reader.TakeOperands();
    const bool table = output != nullptr && output->output == QueryOptions::Output::Table;
    const bool stats = output != nullptr && output->output == QueryOptions::Output::Stats;
    if (output != nullptr) options.output = output->output;
    // -n and --raw belong to the plain PATH mode only; when both are given the message names -n.
    if (output != nullptr && (options.lineNumbers || options.raw)) {
        parsed.error = std::string(options.lineNumbers ? "-n" : "--raw") +
                       " goes with a PATH, not with " + output->name;
        return parsed;
    }
    if (topGiven && !stats) {
        parsed.error = "--top goes with --stats";
        return parsed;
    }
    // --join is also allowed with --stats, whose paths are read as --csv reads them; --names and
    // --each are allowed only with a table.
    if (!table && (options.names || eachGiven || (joinGiven && !stats))) {
        parsed.error = std::string(options.names ? "--names"
                                   : eachGiven   ? "--each"
                                                 : "--join") +
                       " goes with --csv or --tsv";
        return parsed;
    }
    // output is set whenever table or stats is true, so dereferencing it is safe here.
    if (table || stats) {
        options.table.format = output->format;
        TakeLeadingPaths(operands, options.table.columns);
        if (options.table.columns.empty()) {
            parsed.error = std::string(output->name) + " needs at least one PATH";
            return parsed;
        }
    } else if (output == nullptr) {
        if (operands.empty()) {
            parsed.error = "no PATH given";
            return parsed;
        }
        // In the plain mode the first operand must parse as a path, and the rest are files.
        core::ParsedPath path = core::ParsePath(operands.front());
        if (!path.ok()) {
            parsed.error = About("bad path", operands.front(), path.error);
            return parsed;
        }
        options.path = std::move(path.path);
        operands.erase(operands.begin());
    }
    // --files-from alone is enough input, even with no FILE operand.
    if (operands.empty() && !parsed.sources.hasFilesFrom) {
        parsed.error = "no FILE given";
        return parsed;
    }
    if (!parsed.sources.includes.empty() && !parsed.sources.recursive) {
        parsed.error = "--include goes with -r";
        return parsed;
    }
    // Both would read standard input, so "-" is refused as a FILE when --files-from is "-".
    if (parsed.sources.filesFrom == "-" &&
        std::find(operands.begin(), operands.end(), "-") != operands.end()) {
        parsed.error = "standard input cannot hold both --files-from names and messages";
        return parsed;
    }
    parsed.files = std::move(operands);
    return parsed;
}

}  // namespace segvane::cli
