/*
 * Turns one message into a single JSON line. AppendMessageJson writes the place, then hands each
 * segment that has text to a JsonWriter, which cuts its text at the field, repetition, component
 * and subcomponent delimiters into nested arrays. Every string passes through String, which
 * optionally unescapes it against the message's delimiters, then converts it from the message's
 * encoding to UTF-8 and quotes it.
 */
#include "query/message_json.h"

#include <charconv>

#include "hl7/hl7_escape.h"
#include "hl7/hl7_message.h"
#include "query/json_text.h"
#include "query/utf8_output.h"

namespace segvane::core {
namespace {

class JsonWriter {
public:
    JsonWriter(std::string& out, const Message& message, TextEncoding encoding)
        : out_(out), delimiters_(message.GetDelimiters()), encoding_(encoding) {}

    // Names, the file label and MSH-1/MSH-2 go with decode false, as written; either way the bytes
    // are still in the message's encoding and are converted.
    void String(std::string_view bytes, bool decode) {
        decoded_.clear();
        if (decode) {
            AppendUnescaped(decoded_, bytes, delimiters_);
        } else {
            decoded_.append(bytes);
        }
        utf8_.clear();
        AppendAsUtf8(utf8_, decoded_, encoding_);
        AppendJsonString(out_, utf8_);
    }

    // A field as nested arrays, its text cut at each level's delimiter.
    void Field(std::string_view text) {
        // Levels go repetition, component, subcomponent: "a^b~c" becomes [[["a"],["b"]],[["c"]]].
        Nested(text, {delimiters_.repetition, delimiters_.component, delimiters_.subcomponent}, 0);
    }

    // A field that is never cut (MSH-1, MSH-2): one string three arrays down.
    void Whole(std::string_view text) {
        // Three brackets match the depth Nested gives any other field, so MSH-1 and MSH-2 sit
        // where a single subcomponent would.
        out_ += "[[[";
        String(text, false);
        out_ += "]]]";
    }

    void WriteSegment(const Segment& segment) {
        out_ += "{\"name\":";
        String(segment.name, false);
        out_ += ",\"fields\":[";
        const std::string_view text = segment.text;
        const std::size_t nameEnd = text.find(delimiters_.field);
        // For "MSH|^~\&|APP": MSH-1 is "|", MSH-2 is "^~\&", then Fields reads "APP". The size
        // check makes sure the character after the name exists.
        if (segment.header && text.size() >= 4) {
            // MSH-1 is the separator after the name, MSH-2 runs to the next one.
            Whole(text.substr(3, 1));
            out_ += ',';
            std::string_view rest = text.substr(4);
            const std::size_t end = rest.find(delimiters_.field);
            Whole(rest.substr(0, end));
            // No separator after MSH-2 means there are no further fields.
            if (end != std::string_view::npos) {
                out_ += ',';
                Fields(rest.substr(end + 1));
            }
        } else if (!segment.header && nameEnd != std::string_view::npos) {
            Fields(text.substr(nameEnd + 1));
        }
        out_ += "]}";
    }

private:
    // Every piece becomes a field, even an empty one between or after separators, so "a||" gives
    // three fields.
    void Fields(std::string_view text) {
        for (bool first = true;; first = false) {
            if (!first) out_ += ',';
            const std::size_t end = text.find(delimiters_.field);
            Field(text.substr(0, end));
            if (end == std::string_view::npos) break;
            text.remove_prefix(end + 1);
        }
    }

    // An empty text still reaches the bottom as one empty string: "" gives [[[""]]].
    void Nested(std::string_view text, const char (&delimiters)[3], int level) {
        if (level == 3) {
            String(text, true);
            return;
        }
        out_ += '[';
        for (bool first = true;; first = false) {
            if (!first) out_ += ',';
            const std::size_t end = text.find(delimiters[level]);
            Nested(text.substr(0, end), delimiters, level + 1);
            if (end == std::string_view::npos) break;
            text.remove_prefix(end + 1);
        }
        out_ += ']';
    }

    std::string& out_;
    const Delimiters& delimiters_;
    TextEncoding encoding_;
    std::string decoded_;
    std::string utf8_;
};

void AppendNumber(std::string& out, std::uint64_t number) {
    // A 64-bit number has at most 20 decimal digits, so 24 bytes always suffice.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, written.ptr);
}

}  // namespace

void AppendMessageJson(std::string& out, const Message& message, const MessagePlace& place,
                       std::optional<TextEncoding> encoding) {
    JsonWriter writer(out, message, encoding ? *encoding : MessageTextEncoding(message.Bytes()));
    out += '{';
    if (!place.file.empty()) {
        out += "\"file\":";
        writer.String(place.file, false);
        out += ',';
    }
    // A number of 0 leaves out both message and line.
    if (place.number != 0) {
        out += "\"message\":";
        AppendNumber(out, place.number);
        out += ",\"line\":";
        AppendNumber(out, place.line);
        out += ',';
    }
    out += "\"segments\":[";
    bool first = true;
    message.ForEachSegment([&](const Segment& segment) {
        // Skipped segments never set `first`, so they leave no stray comma.
        if (segment.text.empty()) return;
        if (!first) out += ',';
        first = false;
        writer.WriteSegment(segment);
    });
    out += "]}\n";
}

}  // namespace segvane::core
