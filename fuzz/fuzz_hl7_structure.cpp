// The HL7 structure on any bytes. Invariants: the reader hands on the same messages however the
// stream is cut, each message is what MessageAround gives for its offset, and the messages with
// the lines outside them make up the stream; at any offset of a message the parts nest and the
// path down to the subcomponent selects the same bytes again; a path that reads is written back
// to the same path. Nothing reads outside its bytes (the sanitizers watch).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hl7/hl7_message.h"
#include "hl7/hl7_path.h"
#include "hl7/message_reader.h"

using namespace segvane::core;

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

struct Record {
    std::string bytes;
    std::vector<LineSpan> lines;
    std::uint64_t number, firstLine, offset;
    bool operator==(const Record&) const = default;
};

std::vector<Record> Read(std::string_view stream, const std::vector<std::size_t>& cuts) {
    std::vector<Record> records;
    MessageReader reader([&](const MessageRecord& r) {
        records.push_back({std::string(r.bytes),
                           {r.lines.begin(), r.lines.end()},
                           r.number,
                           r.firstLine,
                           r.offset});
    });
    for (std::size_t i = 0; !stream.empty(); ++i) {
        const std::size_t n =
            std::min(stream.size(), cuts.empty() ? stream.size() : cuts[i % cuts.size()]);
        reader.Feed(stream.substr(0, n));
        stream.remove_prefix(n);
    }
    reader.Finish();
    return records;
}

void CheckLocation(const Message& message, std::size_t offset) {
    const Location at = message.At(offset);
    Require(at.found);
    Require(at.occurrence.number >= 1 && at.occurrence.number <= at.occurrence.count);
    if (at.level == Level::Segment) return;
    const Part* outer = &at.occurrence;
    for (const Part* part : {&at.field, &at.repetition, &at.component, &at.subcomponent}) {
        Require(part->number >= 1 && part->number <= part->count);
        Require(outer->range.begin <= part->range.begin && part->range.end <= outer->range.end);
        outer = part;
    }
    const Path path{std::string(at.segment.name), at.occurrence.number, at.field.number,
                    at.repetition.number,         at.component.number,  at.subcomponent.number};
    int selected = 0;
    message.ForEachSelected(path, [&](const Segment&, std::uint32_t, const Element& element) {
        Require(element.present && element.range == at.subcomponent.range);
        ++selected;
    });
    Require(selected == 1);
    (void)message.Value({true, at.At(at.level).range, at.leaf});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<std::size_t> cuts(input.ConsumeIntegralInRange<std::size_t>(1, 4));
    for (std::size_t& cut : cuts) cut = input.ConsumeIntegralInRange<std::size_t>(1, 64);
    const std::string path = input.ConsumeRandomLengthString(24);
    const std::string stream = input.ConsumeRemainingBytesAsString();

    const ParsedPath parsed = ParsePath(path);
    if (parsed.ok()) Require(ParsePath(FormatPath(parsed.path)).path == parsed.path);

    const std::vector<Record> records = Read(stream, {});
    Require(Read(stream, cuts) == records);
    std::size_t end = 0;
    for (const Record& record : records) {
        Require(record.offset >= end);
        end = record.offset + record.bytes.size();
        Require(std::string_view(stream).substr(record.offset, record.bytes.size()) ==
                record.bytes);
        const auto around = MessageAround(stream, record.offset);
        Require(around && around->begin == record.offset && around->end == end);

        const Message message(record.bytes, record.lines);
        const Message scanned(record.bytes);
        Require(message.GetDelimiters() == scanned.GetDelimiters());
        for (std::size_t offset = 0; offset < record.bytes.size(); offset += 1 + offset / 8) {
            CheckLocation(message, offset);
            CheckLocation(scanned, offset);
        }
        if (parsed.ok()) {
            message.ForEachSelected(parsed.path,
                                    [&](const Segment&, std::uint32_t, const Element& element) {
                                        Require(element.range.end <= record.bytes.size());
                                        (void)message.Value(element);
                                    });
        }
    }
    return 0;
}
