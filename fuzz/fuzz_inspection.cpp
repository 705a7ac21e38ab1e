// The Inspector's core on any bytes, as the window reads them: the lines in a view (cut at every
// CR and LF, or at LF only so that a line may hold several segments), each message copied out,
// its tree in a version chosen by the rule, and the element at every byte. Invariants: the message
// holds every offset from its start to its end, a view offset mapped to a byte and back lands on
// the same line, and the status bar's place and Previous message agree with the message; every row
// lies inside its parent and comes after it; the row found for a byte is a row of the tree and,
// below the segment, starts at or before the byte. Nothing reads outside its bytes (the
// sanitizers watch).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "views/hl7_inspection.h"
#include "definitions/hl7_version_choice.h"
#include "text/message_view.h"
#include "views/view_message.h"
#include "views/view_messages.h"

using namespace segvane::core;

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

// Lines cut after each of the given bytes, keeping them, as the view holds a file.
void Fill(MessageView& view, std::string_view bytes, const char* cuts) {
    while (!bytes.empty()) {
        std::size_t end = bytes.find_first_of(cuts);
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        view.AppendLine(bytes.substr(0, end));
        bytes.remove_prefix(end);
    }
}

void CheckTree(const InspectionTree& tree, std::size_t size) {
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        const InspectionNode& node = tree.nodes[i];
        Require(node.range.begin <= node.range.end && node.range.end <= size);
        if (node.parent < 0) continue;
        Require(static_cast<std::size_t>(node.parent) < i);
        const ByteRange& outer = tree.nodes[node.parent].range;
        Require(outer.begin <= node.range.begin && node.range.end <= outer.end);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const bool showEmpty = provider.ConsumeBool();
    const bool lfOnly = provider.ConsumeBool();
    const std::string chosen = provider.ConsumeRandomLengthString(8);
    const std::string bytes = provider.ConsumeRemainingBytesAsString();
    MessageView view;
    Fill(view, bytes, lfOnly ? "\n" : "\r\n");
    for (Offset x = 0; x <= view.TextEnd();) {
        const auto around = ViewMessage::Around(view, x);
        if (!around) {
            const std::optional<Offset> next = NextMessage(view, x);
            if (!next) break;
            x = *next;
            continue;
        }
        Require(around->Start() <= x && around->Holds(x));
        const Offset end = std::min(around->End(), view.TextEnd());
        for (Offset y = around->Start(); y <= end && y < around->End(); ++y) {
            Require(around->Holds(y));
            Require(view.LineOfOffset(around->OffsetOf(around->ByteOf(y))) == view.LineOfOffset(y));
            if (y - around->Start() < 256) {  // the status bar's place, for the first offsets
                const std::optional<SegmentPlace> place = SegmentPlaceOf(view, y);
                Require(place && place->segment >= 1 && place->segment <= place->segments);
            }
        }
        Require(end == around->Start() || PreviousMessage(view, end) == around->Start());
        Require(ViewBytes(view, around->Start(), MessageEnd(view, around->Start())).size() <=
                around->Bytes().size());
        const Message message(around->Bytes());
        const VersionChoice version = ChooseVersion(chosen, DeclaredVersion(message), "");
        const InspectionTree tree = BuildInspectionTree(message, version.definitions, showEmpty);
        CheckTree(tree, around->Bytes().size());
        for (std::size_t byte = 0; byte < around->Bytes().size() && byte < 4096; ++byte) {
            const Location location = message.At(byte);
            const int node = tree.NodeAt(location);
            Require(node < static_cast<int>(tree.nodes.size()));
            if (node >= 0 && tree.nodes[node].level != Level::Segment) {
                Require(tree.nodes[node].range.begin <= byte);
            }
            const InspectedElement inspected =
                InspectLocation(message, location, version.definitions);
            Require(TooltipText(inspected).size() >= CaretLineText(inspected).size());
        }
        x = around->End();
    }
    return 0;
}
