#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/text_encoding.h"

namespace segvane::core {

// Tells a file's encoding from its bytes as loading reads them, in one pass: UTF-8 when the file
// starts with a byte order mark (EF BB BF); else when a repetition of MSH-18 (character set) of
// the first MSH segment, trimmed of blanks, is "UNICODE UTF-8" in any letter case; else when it
// holds a byte of 0x80 or above and all such bytes form well-formed UTF-8; otherwise
// Windows-1252. The result does not depend on how the bytes are cut into pieces, and once it is
// settled the rest of the file is not looked at.
class EncodingDetector {
public:
    // The next bytes of the file.
    void Take(std::string_view bytes);
    // The encoding of the bytes taken so far, as if the file ended there.
    TextEncoding Result() const;
    // True when no further bytes can change the result.
    bool Settled() const;

private:
    // Finding the first MSH segment and reading its MSH-18.
    enum class Header : std::uint8_t {
        LineStart,  // at the start of a line, past any framing bytes
        Name,       // matched nameMatched_ letters of "MSH"
        OtherLine,  // in a line that is no MSH segment: waiting for its end
        Fields,     // inside the first MSH segment, in field fieldNumber_
        Done,       // the first MSH segment has been read, or its MSH-18 settled it
    };

    void TakeBom(std::string_view bytes);
    void TakeHeader(std::string_view bytes);
    void HeaderByte(char byte);
    const char* SkipToName(const char* p, const char* end);
    void EndRepetition();
    bool RepetitionSaysUtf8() const;
    void TakeUtf8(std::string_view bytes);
    void KeepCutCharacter();

    // The byte order mark: bytes matched so far, and whether the file starts with it.
    std::uint8_t bomMatched_ = 0;
    bool bomChecked_ = false;
    bool bom_ = false;

    Header header_ = Header::LineStart;
    std::uint8_t nameMatched_ = 0;
    char fieldSeparator_ = '|';
    char repetitionSeparator_ = '\0';  // none until MSH-2 names one
    int fieldNumber_ = 0;
    int fieldLength_ = 0;  // bytes of the current field so far
    // The current repetition of MSH-18 without its leading blanks and, apart, the blanks after
    // what it holds so far; tooLong_ when it holds more than "UNICODE UTF-8" could.
    std::string repetition_;
    std::string pendingBlanks_;
    bool tooLong_ = false;
    bool unicodeUtf8_ = false;

    // UTF-8 well-formedness: whether a byte of 0x80 or above has been seen, whether all were
    // well-formed, and the start of a character cut off by the end of the bytes taken.
    bool sawHigh_ = false;
    bool malformed_ = false;
    std::string cutCharacter_;
};

// The encoding of a whole file, or of a message received whole.
TextEncoding DetectEncoding(std::string_view bytes);

}  // namespace segvane::core
