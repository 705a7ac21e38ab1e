#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "hl7/message_diff.h"

namespace segvane::core {

class OutputBuffer;
struct MessagePair;

// What a comparison of two streams writes, as segvane-diff does.
enum class DiffOutput {
    Differences,  // PAIR<tab>PATH<tab>LEFT<tab>RIGHT per difference, values on one line
    Summary,      // PATH<tab>N of PAIRS per path, most pairs first
    Count,        // the number of pairs that differ
};

// Compares each pair as it comes and writes the differences, or gathers them for the summary or
// the count that Finish writes.
class DiffReport {
public:
    DiffReport(DiffOutput output, DiffOptions options, OutputBuffer& out);

    void Take(const MessagePair& pair);
    void Finish();

    bool AnyDifference() const { return differing_ > 0; }

private:
    void Write(const std::string& label, const Difference& d);

    DiffOutput output_;
    MessageDiff diff_;
    OutputBuffer& out_;
    std::uint64_t pairs_ = 0;
    std::uint64_t differing_ = 0;
    std::size_t differences_ = 0;                  // in the pair being taken
    std::vector<std::string> paths_;               // its paths, for the summary
    std::map<std::string, std::uint64_t> counts_;  // pairs that differ at each path
};

}  // namespace segvane::core
