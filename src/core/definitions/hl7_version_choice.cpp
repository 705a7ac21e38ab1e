/*
 * Picks which definitions to read a message with from up to three version texts in priority order,
 * and words the reason. Also reads the version a message declares in its header line.
 */
#include "definitions/hl7_version_choice.h"

#include <array>
#include <optional>

#include "definitions/hl7_definitions.h"
#include "hl7/hl7_path.h"
#include "hl7/line_breaks.h"

namespace segvane::core {

VersionChoice ChooseVersion(std::string_view chosen, std::string_view declared,
                            std::string_view panel) {
    struct Source {
        std::string_view text;
        std::string_view why;
    };
    // An empty or malformed text fails ResolveVersion and passes to the next source, so the fixed
    // default is only reached when all three fail.
    const std::array<Source, 4> sources{{{chosen, "as chosen"},
                                         {declared, "from MSH-12"},
                                         {panel, "from the panel"},
                                         {"2.5.1", "by default"}}};
    for (const Source& source : sources) {
        const std::optional<ResolvedVersion> resolved = ResolveVersion(source.text);
        if (!resolved) continue;
        std::string reason(resolved->name);
        // The asked-for text is named only when it resolved to another version: a panel text of
        // "2.9" reads "2.7.1 definitions for 2.9 from the panel".
        if (!resolved->exact) reason.append(" definitions for ").append(source.text);
        reason.append(" ").append(source.why);
        return {resolved->name, std::move(reason)};
    }
    return {};  // not reached: the last source always reads as a version
}

std::string DeclaredVersion(const Message& message) {
    const std::string_view bytes = message.Bytes();
    // Takes the first line of the message as the header, without checking its segment id, and
    // splits it with the message's field delimiter. Component 1 of field 12 then selects MSH-12.1.
    const LineSpan header = LineAt(bytes, 0);
    const Segment segment = SegmentOfLine(bytes.substr(header.begin, header.end - header.begin),
                                          header.begin, message.GetDelimiters().field);
    Path path;
    path.field = 12;
    path.component = 1;
    return message.Value(SelectElement(segment, path, message.GetDelimiters()));
}

}  // namespace segvane::core
