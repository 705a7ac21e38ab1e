// segvane-diff: compares the HL7 messages of two files element by element.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/hl7_message.h"
#include "core/hl7_query.h"
#include "core/message_diff.h"
#include "core/message_pairing.h"
#include "core/message_reader.h"
#include "core/one_line_value.h"
#include "core/version_info.h"
#include "diff_arguments.h"
#include "seekable_input.h"

namespace {

using namespace segvane;
using Output = cli::DiffArguments::Output;

constexpr const char* kProgram = "segvane-diff";

void Complain(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
}

std::string Number(std::uint64_t n, bool grouped) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    std::string text(digits, end);
    if (grouped) {
        for (auto at = static_cast<std::ptrdiff_t>(text.size()) - 3; at > 0; at -= 3) {
            text.insert(static_cast<std::size_t>(at), 1, ',');
        }
    }
    return text;
}

// Writes what the arguments ask for as the pairs come.
class Report {
public:
    Report(const cli::DiffArguments& arguments, core::OutputBuffer& out)
        : output_(arguments.output), diff_(arguments.options), out_(out) {}

    void Take(const core::MessagePair& pair) {
        ++pairs_;
        differences_ = 0;
        paths_.clear();
        const auto take = [&](const core::Difference& d) { Write(pair.label, d); };
        if (pair.left != nullptr && pair.right != nullptr) {
            diff_.Compare(*pair.left, *pair.right, take);
        } else {
            const bool onLeft = pair.left != nullptr;
            take(core::LoneMessage(onLeft ? *pair.left : *pair.right, onLeft));
        }
        if (differences_ == 0) return;
        ++differing_;
        std::sort(paths_.begin(), paths_.end());
        paths_.erase(std::unique(paths_.begin(), paths_.end()), paths_.end());
        for (std::string& path : paths_) ++counts_[std::move(path)];
    }

    // The summary or the count, once every pair has been taken.
    void Finish() {
        std::string& text = out_.Text();
        if (output_ == Output::Count) {
            text += Number(differing_, false) + "\n";
        } else if (output_ == Output::Summary) {
            std::vector<std::pair<std::string, std::uint64_t>> rows(counts_.begin(), counts_.end());
            std::stable_sort(rows.begin(), rows.end(),
                             [](const auto& a, const auto& b) { return a.second > b.second; });
            const std::string total = " of " + Number(pairs_, true) + "\n";
            for (const auto& [path, count] : rows) {
                text += path + "\t" + Number(count, true) + total;
                out_.MaybeFlush();
            }
        }
    }

    bool AnyDifference() const { return differing_ > 0; }

private:
    void Write(const std::string& label, const core::Difference& d) {
        ++differences_;
        if (output_ == Output::Summary) paths_.push_back(core::FormatPath(d.path));
        if (output_ != Output::Differences) return;
        std::string& text = out_.Text();
        text += label;
        text += '\t';
        text += core::FormatPath(d.path);
        text += '\t';
        core::AppendOneLine(text, d.left);
        text += '\t';
        core::AppendOneLine(text, d.right);
        text += '\n';
        out_.MaybeFlush();
    }

    Output output_;
    core::MessageDiff diff_;
    core::OutputBuffer& out_;
    std::uint64_t pairs_ = 0;
    std::uint64_t differing_ = 0;
    std::size_t differences_ = 0;                  // in the pair being taken
    std::vector<std::string> paths_;               // its paths, for the summary
    std::map<std::string, std::uint64_t> counts_;  // pairs that differ at each path
};

// A file given on the command line, opened for reading.
struct Input {
    std::string name;  // as error messages call it
    std::FILE* stream = nullptr;
    bool owned = false;  // closed at the end

    ~Input() {
        if (owned && stream != nullptr) std::fclose(stream);
    }
};

bool Open(const std::string& file, Input& input) {
    const bool standardInput = file == "-";
    input.name = standardInput ? "(standard input)" : file;
    std::string error;
    input.stream = standardInput ? stdin : core::OpenForReading(file, error);
    input.owned = !standardInput;
    if (input.stream == nullptr) Complain(input.name + ": " + error);
    return input.stream != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const cli::DiffArguments arguments =
        cli::ParseDiffArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (arguments.help || arguments.version) {
        if (arguments.help) {
            std::fputs(cli::kDiffHelp, stdout);
        } else {
            const auto version = core::QueryVersionInfo(core::ProgramVersionInfo(),
                                                        "\\StringFileInfo\\040904E4\\FileVersion");
            std::printf("%s %s\n", kProgram,
                        version ? std::string(std::get<std::string_view>(*version)).c_str() : "");
        }
        return std::fflush(stdout) == 0 ? 0 : 2;
    }
    if (!arguments.error.empty()) {
        Complain(arguments.error);
        std::fprintf(stderr, "Try '%s --help' for more information.\n", kProgram);
        return 2;
    }

    Input left, right;
    if (!Open(arguments.left, left) || !Open(arguments.right, right)) return 2;
    if (!arguments.keys.empty()) {
        std::string error;
        std::FILE* seekable = cli::SeekableInput(right.stream, error);
        if (seekable == nullptr) {
            Complain(right.name + ": " + error);
            return 2;
        }
        if (seekable != right.stream) {
            if (right.owned) std::fclose(right.stream);
            right.stream = seekable;
            right.owned = true;
        }
    }

    core::OutputBuffer out(stdout);
    Report report(arguments, out);
    const auto take = [&report](const core::MessagePair& pair) { report.Take(pair); };
    const core::PairingResult result =
        arguments.keys.empty() ? core::PairInOrder(left.stream, right.stream, take)
                               : core::PairByKey(left.stream, right.stream, arguments.keys, take);
    const bool failed = !result.leftError.empty() || !result.rightError.empty();
    if (!failed) report.Finish();
    if (!out.Flush()) {
        Complain("cannot write the output: " + std::generic_category().message(out.Error()));
        return 2;
    }
    if (!result.leftError.empty()) Complain(left.name + ": " + result.leftError);
    if (!result.rightError.empty()) Complain(right.name + ": " + result.rightError);
    return failed ? 2 : report.AnyDifference() ? 1 : 0;
}
