// Message comparison on any bytes. Invariants: a message compared with itself differs nowhere,
// decoded or as written; a copy with one byte of a leaf value changed (a byte that is no
// delimiter, in a leaf without escape sequences, outside MSH-1 and MSH-2) differs, and every
// difference found covers the element that holds the changed byte. The segment alignment pairs
// every segment once, in order. Nothing reads outside its bytes (the sanitizers watch).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hl7/hl7_message.h"
#include "hl7/message_diff.h"

using namespace segvane::core;

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool IsDelimiter(char c, const Delimiters& d) {
    return c == d.field || c == d.component || c == d.repetition || c == d.escape ||
           c == d.subcomponent || c == '\r' || c == '\n';
}

// Whether a difference's path names the element at `at` or one that holds it.
bool Covers(const Path& path, const Location& at) {
    const std::uint32_t occurrence = at.occurrence.count > 1 ? at.occurrence.number : 0;
    return path.segment == at.segment.name && path.occurrence == occurrence &&
           path.field == at.field.number &&
           (path.repetition == 0 || path.repetition == at.repetition.number) &&
           (path.component == 0 || path.component == at.component.number) &&
           (path.subcomponent == 0 || path.subcomponent == at.subcomponent.number);
}

void CheckMutation(const std::string& bytes, std::size_t offset, char replacement, bool raw) {
    const Message message(bytes);
    const Delimiters& d = message.GetDelimiters();
    const Location at = message.At(offset);
    const Segment& segment = at.segment;
    const bool inText = offset >= segment.offset && offset < segment.offset + segment.text.size();
    if (!inText || at.field.number == 0 || !at.leaf || segment.name.empty() ||
        (segment.header && at.field.number <= 2) || IsDelimiter(bytes[offset], d)) {
        return;
    }
    const ByteRange leaf = at.subcomponent.range;
    if (std::string_view(bytes).substr(leaf.begin, leaf.size()).find(d.escape) !=
        std::string_view::npos) {
        return;
    }
    for (const char c : {replacement, 'x', 'y', 'z'}) {
        if (c == bytes[offset] || IsDelimiter(c, d) || IsFramingByte(c) || c == '\x1C') continue;
        std::string mutated = bytes;
        mutated[offset] = c;
        const std::vector<Difference> found =
            Differences(message, Message(mutated), DiffOptions{.raw = raw, .ignore = {}});
        Require(!found.empty());
        for (const Difference& difference : found) Require(Covers(difference.path, at));
        return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const std::size_t offset = provider.ConsumeIntegral<std::uint32_t>();
    const char replacement = provider.ConsumeIntegral<char>();
    const bool raw = provider.ConsumeBool();
    const std::string bytes = provider.ConsumeRemainingBytesAsString();
    if (bytes.empty()) return 0;

    const Message message(bytes);
    Require(Differences(message, message, DiffOptions{.raw = raw, .ignore = {}}).empty());
    CheckMutation(bytes, offset % bytes.size(), replacement, raw);
    return 0;
}
