#include "io/encoding_detector.h"

#include <algorithm>
#include <cstring>

#include "hl7/header.h"
#include "text/utf8.h"

namespace segvane::core {

namespace {

constexpr std::string_view kMsh = "MSH";
constexpr std::string_view kUnicodeUtf8 = "UNICODE UTF-8";
constexpr int kCharacterSetField = 18;

bool IsLineEnd(char byte) {
    return byte == '\r' || byte == '\n';
}

// True when a line end stands in the run of line ends and framing bytes just before `at`, after
// `from`: a name at `at` then starts a line.
bool StartsLine(const char* from, const char* at) {
    for (const char* p = at; p > from && (IsLineEnd(p[-1]) || IsFramingControl(p[-1])); --p) {
        if (IsLineEnd(p[-1])) return true;
    }
    return false;
}

bool IsBlank(char byte) {
    return byte == ' ' || byte == '\t';
}

bool AllContinuationBytes(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0xC0) == 0x80; });
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        };
        return lower(x) == lower(y);
    });
}

}  // namespace

void EncodingDetector::Take(std::string_view bytes) {
    if (Settled()) return;
    if (!bomChecked_) {
        TakeBom(bytes);
        if (bom_) return;
    }
    if (header_ != Header::Done) TakeHeader(bytes);
    if (!malformed_ && !unicodeUtf8_) TakeUtf8(bytes);
}

TextEncoding EncodingDetector::Result() const {
    const bool wellFormed = sawHigh_ && !malformed_ && cutCharacter_.empty();
    // A file may end inside MSH-18.
    const bool endsInCharacterSet =
        header_ == Header::Fields && fieldNumber_ == kCharacterSetField && RepetitionSaysUtf8();
    return bom_ || unicodeUtf8_ || endsInCharacterSet || wellFormed ? TextEncoding::Utf8
                                                                    : TextEncoding::Windows1252;
}

bool EncodingDetector::RepetitionSaysUtf8() const {
    return !tooLong_ && EqualsIgnoringAsciiCase(repetition_, kUnicodeUtf8);
}

bool EncodingDetector::Settled() const {
    return bom_ || unicodeUtf8_ || (malformed_ && header_ == Header::Done);
}

void EncodingDetector::TakeBom(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size() && !bomChecked_; ++i) {
        if (bytes[i] != kByteOrderMark[bomMatched_]) {
            bomChecked_ = true;
        } else if (++bomMatched_ == kByteOrderMark.size()) {
            bomChecked_ = bom_ = true;
        }
    }
}

void EncodingDetector::TakeHeader(std::string_view bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end && header_ != Header::Done) {
        if (header_ == Header::OtherLine) {
            p = SkipToName(p, end);
            continue;
        }
        HeaderByte(*p++);
    }
}

// Most of a file is lines that are no MSH segment. Of the names after them only one starting with
// 'M' can be MSH, so the bytes are searched for those and each is checked for standing at the
// start of a line; the lines in between are passed over without looking at them byte by byte.
const char* EncodingDetector::SkipToName(const char* p, const char* end) {
    for (const char* m = p;
         (m = static_cast<const char*>(std::memchr(m, 'M', static_cast<std::size_t>(end - m))));
         ++m) {
        if (StartsLine(p, m)) {
            header_ = Header::LineStart;
            return m;
        }
    }
    // The bytes may end at the start of a line, after its line end and any framing.
    if (StartsLine(p, end)) header_ = Header::LineStart;
    return end;
}

void EncodingDetector::HeaderByte(char byte) {
    switch (header_) {
        case Header::LineStart:
            if (IsLineEnd(byte) || IsFramingControl(byte)) return;
            header_ = Header::Name;
            nameMatched_ = 0;
            [[fallthrough]];
        case Header::Name:
            if (nameMatched_ < kMsh.size()) {
                if (byte == kMsh[nameMatched_]) {
                    ++nameMatched_;
                } else {
                    header_ = IsLineEnd(byte) ? Header::LineStart : Header::OtherLine;
                }
                return;
            }
            // The byte after the name is the field separator, and also MSH-1.
            if (IsLineEnd(byte)) {
                header_ = Header::Done;
                return;
            }
            fieldSeparator_ = byte;
            fieldNumber_ = 2;
            fieldLength_ = 0;
            header_ = Header::Fields;
            return;
        case Header::Fields:
            if (IsLineEnd(byte) || byte == fieldSeparator_) {
                if (fieldNumber_ == kCharacterSetField) EndRepetition();
                if (IsLineEnd(byte) || fieldNumber_ == kCharacterSetField) {
                    header_ = Header::Done;
                    return;
                }
                ++fieldNumber_;
                fieldLength_ = 0;
                return;
            }
            ++fieldLength_;
            if (fieldNumber_ == 2 && fieldLength_ == 2) repetitionSeparator_ = byte;
            if (fieldNumber_ != kCharacterSetField) return;
            if (repetitionSeparator_ != '\0' && byte == repetitionSeparator_) {
                EndRepetition();
            } else if (IsBlank(byte)) {
                // More blanks than the value's length make any further byte too many.
                if (!repetition_.empty() && pendingBlanks_.size() < kUnicodeUtf8.size()) {
                    pendingBlanks_ += byte;
                }
            } else if (repetition_.size() + pendingBlanks_.size() + 1 > kUnicodeUtf8.size()) {
                tooLong_ = true;
            } else {
                repetition_ += pendingBlanks_;
                repetition_ += byte;
                pendingBlanks_.clear();
            }
            return;
        case Header::OtherLine:
        case Header::Done:
            return;
    }
}

void EncodingDetector::EndRepetition() {
    if (RepetitionSaysUtf8()) {
        unicodeUtf8_ = true;
        header_ = Header::Done;
    }
    repetition_.clear();
    pendingBlanks_.clear();
    tooLong_ = false;
}

// A character cut off so far can only go on well-formed when its bytes after the lead are
// continuation bytes; otherwise the file is not UTF-8 already.
void EncodingDetector::KeepCutCharacter() {
    if (AllContinuationBytes(std::string_view(cutCharacter_).substr(1))) return;
    malformed_ = true;
    cutCharacter_.clear();
}

void EncodingDetector::TakeUtf8(std::string_view bytes) {
    std::size_t pos = 0;
    if (!cutCharacter_.empty()) {
        // The character cut off by the end of the last bytes goes on here.
        const auto length = static_cast<std::size_t>(
            SequenceLength(static_cast<unsigned char>(cutCharacter_.front())));
        pos = std::min(length - cutCharacter_.size(), bytes.size());
        cutCharacter_.append(bytes.substr(0, pos));
        if (cutCharacter_.size() < length) {
            KeepCutCharacter();
            return;
        }
        std::size_t decoded = 0;
        malformed_ = DecodeUtf8(cutCharacter_, decoded) < 0;
        cutCharacter_.clear();
        if (malformed_) return;
    }
    const Utf8Scan scan = ScanUtf8(bytes.data() + pos, bytes.size() - pos);
    sawHigh_ = sawHigh_ || scan.highBytes;
    pos += scan.wellFormed;
    if (scan.malformed) {
        malformed_ = true;
    } else if (pos < bytes.size()) {
        cutCharacter_.assign(bytes.substr(pos));
        KeepCutCharacter();
    }
}

TextEncoding DetectEncoding(std::string_view bytes) {
    EncodingDetector detector;
    detector.Take(bytes);
    return detector.Result();
}

}  // namespace segvane::core
