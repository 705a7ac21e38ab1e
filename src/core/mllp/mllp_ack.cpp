/*
 * Builds and reads HL7 acknowledgements for MLLP frames. ReadHeaderFields finds the first message
 * that starts at an MSH line and takes its delimiters and routing fields from that header line.
 * BuildAck turns those fields into an MSH and MSA answer, with sender and receiver swapped and a
 * fresh timestamp and control id. The AnswerFrame overloads choose AA or AE from whether a header
 * was found and whether the message was kept, and AnswerOversizeFrame answers AR from only the
 * start of a refused frame. ReadAckFields reads the code, control id and text back out of an
 * answer.
 */
#include "mllp/mllp_ack.h"

#include <atomic>
#include <cstdio>
#include <utility>

#include "hl7/hl7_element.h"
#include "hl7/hl7_escape.h"
#include "hl7/hl7_message.h"
#include "hl7/line_breaks.h"

namespace segvane::core {

namespace {

// The bytes of the first message in the bytes: from its MSH line to the next message or batch
// segment. Empty when there is no MSH line.
std::string_view FirstMessage(std::string_view bytes) {
    // Walks the bytes one line at a time; LineAt gives each line's bounds and where the next one
    // begins.
    for (std::size_t at = 0; at < bytes.size();) {
        const LineSpan line = LineAt(bytes, at);
        if (KindOfLine(bytes.substr(line.begin, line.end - line.begin)) ==
            LineKind::MessageHeader) {
            // Widens the MSH line to the whole message around it, so a batch or a second message
            // after it is left out.
            const std::optional<ByteRange> range = MessageAround(bytes, line.begin);
            return bytes.substr(range->begin, range->size());
        }
        at = line.next;
    }
    return {};
}

Path PathTo(std::string_view segment, std::uint32_t field, std::uint32_t component = 0) {
    Path path;
    path.segment = segment;
    path.field = field;
    path.component = component;
    return path;
}

// Writes text so that it reads back as itself in a field: delimiters and line breaks escaped.
void AppendEscaped(std::string& out, std::string_view text, const Delimiters& d) {
    for (const char c : text) {
        const char* code = c == d.field          ? "F"
                           : c == d.component    ? "S"
                           : c == d.subcomponent ? "T"
                           : c == d.repetition   ? "R"
                           : c == d.escape       ? "E"
                           : c == '\r'           ? "X0D"
                           : c == '\n'           ? "X0A"
                                                 : nullptr;
        if (code == nullptr) {
            out += c;
        } else {
            out += d.escape;
            out += code;
            out += d.escape;
        }
    }
}

}  // namespace

// Reject, and any value the switch does not name, falls through to "AR".
std::string_view AckCodeName(AckCode code) {
    switch (code) {
        case AckCode::Accept:
            return "AA";
        case AckCode::Error:
            return "AE";
        case AckCode::Reject:
            break;
    }
    return "AR";
}

HeaderFields ReadHeaderFields(std::string_view bytes) {
    HeaderFields fields;
    const std::string_view first = FirstMessage(bytes);
    if (first.empty()) return fields;
    const Message message(first);
    fields.found = true;
    fields.delimiters = message.GetDelimiters();
    // Fields are selected from the MSH line alone, so segments after it cannot match the MSH
    // paths.
    const Segment header =
        SegmentOfLine(first.substr(0, LineAt(first, 0).end), 0, fields.delimiters.field);
    const auto raw = [&](std::uint32_t field, std::uint32_t component = 0) {
        return message.Value(
            SelectElement(header, PathTo("MSH", field, component), fields.delimiters), true);
    };
    fields.sendingApplication = raw(3);
    fields.sendingFacility = raw(4);
    fields.receivingApplication = raw(5);
    fields.receivingFacility = raw(6);
    fields.messageType = raw(9);
    // MSH-9 component 2 is the trigger event: for "ADT^A01" it is "A01", and MSH-9 as a whole is
    // kept in messageType.
    fields.triggerEvent = raw(9, 2);
    fields.controlId = raw(10);
    fields.processingId = raw(11);
    fields.versionId = raw(12);
    return fields;
}

// Only the control id is unescaped here; the other fields in HeaderFields stay as ReadHeaderFields
// returned them.
std::string ReadControlId(std::string_view bytes) {
    const HeaderFields header = ReadHeaderFields(bytes);
    return Unescape(header.controlId, header.delimiters);
}

// Reads the time as UTC. The timestamp is 14 digits (year, month, day, hour, minute, second) plus
// "+0000". The control id is the same 14 digits plus the serial modulo 1,000,000 in six digits, so
// serial 1,000,042 adds "000042".
AckStamp MakeAckStamp(std::chrono::system_clock::time_point when, std::uint64_t serial) {
    using namespace std::chrono;
    const auto second = floor<seconds>(when);
    const auto day = floor<days>(second);
    const year_month_day date{day};
    const hh_mm_ss time{second - day};
    char digits[32];
    std::snprintf(digits, sizeof digits, "%04d%02u%02u%02d%02d%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    char number[8];
    std::snprintf(number, sizeof number, "%06u", static_cast<unsigned>(serial % 1000000));
    return {std::string(digits) + "+0000", std::string(digits) + number};
}

AckStamp NextAckStamp() {
    // The counter is atomic, so callers on different threads get distinct serials. Within one
    // second the control ids repeat only after a million stamps.
    static std::atomic<std::uint64_t> serial{0};
    return MakeAckStamp(std::chrono::system_clock::now(), serial++);
}

// MSH-2 lists the encoding characters in the order component, repetition, escape, subcomponent.
// MSH-3 to MSH-6 swap the incoming receiver and sender. MSH-7 is the stamp, MSH-8 is empty, MSH-9
// is ACK with the incoming trigger, MSH-10 is the new control id, and processing id and version
// are echoed.
std::string BuildAck(const HeaderFields& incoming, AckCode code, std::string_view text,
                     const AckStamp& stamp) {
    const Delimiters d = incoming.delimiters;
    std::string out = "MSH";
    out += d.field;
    out += {d.component, d.repetition, d.escape, d.subcomponent};
    std::string type = "ACK";
    // A trigger of A01 makes the type "ACK^A01"; without a trigger it stays "ACK".
    if (!incoming.triggerEvent.empty()) (type += d.component) += incoming.triggerEvent;
    for (const std::string_view field :
         {std::string_view(incoming.receivingApplication),
          std::string_view(incoming.receivingFacility),
          std::string_view(incoming.sendingApplication), std::string_view(incoming.sendingFacility),
          std::string_view(stamp.timestamp), std::string_view(), std::string_view(type),
          std::string_view(stamp.controlId), std::string_view(incoming.processingId),
          std::string_view(incoming.versionId)}) {
        (out += d.field) += field;
    }
    out += "\rMSA";
    (out += d.field) += AckCodeName(code);
    (out += d.field) += incoming.controlId;
    // An accept carries no text, so its MSA has only two fields; any other text is escaped so it
    // cannot break the segment.
    if (!text.empty()) {
        out += d.field;
        AppendEscaped(out, text, d);
    }
    out += '\r';
    return out;
}

FrameAnswer AnswerFrame(std::string_view message, const std::function<bool(std::string_view)>& keep,
                        const AckStamp& stamp) {
    HeaderFields header = ReadHeaderFields(message);
    // keep is called only when an MSH header was found; a message without a header is never kept.
    const bool kept = header.found && keep(message);
    return AnswerFrame(std::move(header), kept, stamp);
}

// Without a header the code keeps FrameAnswer's default and the text names the missing MSH. With a
// header, kept gives AA with no text and not kept gives AE.
FrameAnswer AnswerFrame(HeaderFields header, bool kept, const AckStamp& stamp) {
    FrameAnswer answer;
    answer.header = std::move(header);
    std::string_view text = "no MSH segment in the message";
    if (answer.header.found) {
        answer.code = kept ? AckCode::Accept : AckCode::Error;
        text = kept ? "" : "the message could not be stored";
    }
    answer.ack = BuildAck(answer.header, answer.code, text, stamp);
    return answer;
}

// frameStart holds only the first bytes of the refused frame, at most kKeptRefusedBytes from the
// decoder, which is enough for the header line. If no header is among them the AR still goes out,
// with empty echoed fields.
FrameAnswer AnswerOversizeFrame(std::string_view frameStart, std::uint64_t maxBytes,
                                const AckStamp& stamp) {
    FrameAnswer answer;
    answer.header = ReadHeaderFields(frameStart);
    const std::string text =
        "the message is over this listener's limit of " + std::to_string(maxBytes) + " bytes";
    answer.ack = BuildAck(answer.header, AckCode::Reject, text, stamp);
    return answer;
}

AckFields ReadAckFields(std::string_view answer) {
    // An answer with no MSH line is read as a whole rather than dropped, so a bare MSA can still
    // be read.
    const std::string_view first = FirstMessage(answer);
    const Message message(first.empty() ? answer : first);
    AckFields fields;
    Path path = PathTo("MSA", 1);
    // Occurrence 1 restricts each path to the first MSA segment. Each callback overwrites its
    // field, so a field that is not present stays empty.
    path.occurrence = 1;
    message.ForEachSelected(path, [&](const Segment&, std::uint32_t, const Element& element) {
        fields.code = message.Value(element);
    });
    path.field = 2;
    message.ForEachSelected(path, [&](const Segment&, std::uint32_t, const Element& element) {
        fields.controlId = message.Value(element);
    });
    path.field = 3;
    message.ForEachSelected(path, [&](const Segment&, std::uint32_t, const Element& element) {
        fields.text = message.Value(element);
    });
    return fields;
}

}  // namespace segvane::core
