// The Inspector's core on any bytes, as the window reads them: the lines in a view, the message
// around a line copied out, its tree in a version chosen by the rule, and the element at every
// byte. Invariants: a view offset mapped to a byte and back lands on the same line; every row
// lies inside its parent and comes after it; the row found for a byte is a row of the tree and,
// below the segment, starts at or before the byte. Nothing reads outside its bytes (the
// sanitizers watch).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "core/hl7_inspection.h"
#include "core/hl7_version_choice.h"
#include "core/message_view.h"
#include "core/view_message.h"

using namespace segvane::core;

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

// Lines cut after each CR or LF, keeping them, as the view holds a file.
void Fill(MessageView& view, std::string_view bytes) {
    while (!bytes.empty()) {
        std::size_t end = bytes.find_first_of("\r\n");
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
    const std::string chosen = provider.ConsumeRandomLengthString(8);
    const std::string bytes = provider.ConsumeRemainingBytesAsString();
    MessageView view;
    Fill(view, bytes);
    for (Offset line = 0; line < view.LineCount(); ++line) {
        const auto around = ViewMessage::Around(view, line);
        if (!around) continue;
        Require(around->HoldsLine(line));
        for (Offset x = view.LineStart(line); x <= view.LineStart(line) + view.LineLength(line);
             ++x) {
            Require(view.LineOfOffset(around->OffsetOf(around->ByteOf(x))) == line);
        }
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
        line = around->EndLine() - 1;
    }
    return 0;
}
