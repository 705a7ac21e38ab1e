/*
 * Tests EncodingDetector, which takes bytes in pieces and picks UTF-8 or Windows-1252, falling
 * back to Windows-1252 when nothing points to UTF-8. The cases show three signs of UTF-8: a full
 * byte order mark at the very start, UNICODE UTF-8 in any repetition of the first MSH segment's
 * MSH-18, or bytes that are all well-formed UTF-8 with at least one multi-byte sequence. Each case
 * is run whole and then cut into random pieces, and a last test checks when the detector stops
 * looking.
 */
#include "io/encoding_detector.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace segvane::core {
namespace {

constexpr TextEncoding kUtf8 = TextEncoding::Utf8;
constexpr TextEncoding kCp1252 = TextEncoding::Windows1252;

// An MSH segment whose MSH-18 holds the given text, with a PID segment of the given name after it.
std::string Message(const std::string& characterSet, const std::string& name = "DOE^JOHN") {
    // MSH-3 to MSH-12 are filled and six separators follow, so characterSet lands in MSH-18; a
    // leading | in it moves the text to MSH-19.
    return "MSH|^~\\&|APP|FAC|RCV|RFAC|20260101||ADT^A01|42|P|2.5||||||" + characterSet +
           "\rPID|1||42||" + name + "\r";
}

// An MSH segment of nothing but MSH-18, framed by `before` and `after`.
std::string OnlyMsh18(const std::string& before, const std::string& value,
                      const std::string& after) {
    // After MSH-2, each of the 16 separators starts the next field, and the last one starts
    // MSH-18.
    return before + "MSH|^~\\&" + std::string(16, '|') + value + after;
}

TextEncoding DetectWhole(const std::string& bytes) {
    EncodingDetector detector;
    detector.Take(bytes);
    return detector.Result();
}

struct Case {
    const char* what;
    std::string bytes;
    TextEncoding expected;
};

// MSH-18 matches after trimming spaces and tabs, in any case, with exactly one space between the
// words. An MSH counts only at the start of the stream, of a line or after a start byte, and only
// the first one is read. In the case with its own delimiters, # separates fields and % separates
// repetitions, as its MSH-1 and MSH-2 declare.
const Case kCases[] = {
    {"pure ASCII", Message(""), kCp1252},
    {"empty file", "", kCp1252},
    {"byte order mark",
     "\xEF\xBB\xBF" + Message("",
                              "Sch\xF6"
                              "der"),
     kUtf8},
    {"byte order mark alone", "\xEF\xBB\xBF", kUtf8},
    {"half a byte order mark", "\xEF\xBB", kCp1252},
    {"byte order mark not at the start", "x\xEF\xBB\xBF\xF6", kCp1252},
    {"MSH-18",
     Message("UNICODE UTF-8",
             "Sch\xF6"
             "der"),
     kUtf8},
    {"MSH-18 trimmed, any case",
     Message("  unicode utf-8\t",
             "Sch\xF6"
             "der"),
     kUtf8},
    {"MSH-18 second repetition", Message("8859/1~UNICODE UTF-8", "\xF6"), kUtf8},
    {"MSH-18 on an LF segment", OnlyMsh18("", " UNICODE UTF-8 ", "\n\xF6"), kUtf8},
    {"MSH-18 in a frame", OnlyMsh18("\x0B", "UNICODE UTF-8", "\r\x1C\r\xF6"), kUtf8},
    {"MSH-18 with its own delimiters", "MSH#$%*@################UNICODE UTF-8%8859/1#x\r\xF6",
     kUtf8},
    {"MSH-18 at the end of the file", OnlyMsh18("", "UNICODE UTF-8", ""), kUtf8},
    {"MSH-18 another set",
     Message("8859/1",
             "Sch\xF6"
             "der"),
     kCp1252},
    {"MSH-18 with more in it", Message("UNICODE UTF-8 X", "\xF6"), kCp1252},
    {"MSH-18 blank inside", Message("UNICODE  UTF-8", "\xF6"), kCp1252},
    {"MSH-18 with a tab for its space", Message("UNICODE\tUTF-8", "\xF6"), kCp1252},
    {"MSH-18 ending the file with a tab inside", OnlyMsh18("", "UNICODE\tUTF-8", ""), kCp1252},
    {"MSH-18 with many blanks after a word",
     Message("UNICODE" + std::string(40, ' ') + "UTF-8", "\xF6"), kCp1252},
    {"MSH-17 is not MSH-18", "MSH|^~\\&" + std::string(15, '|') + "UNICODE UTF-8|\r\xF6", kCp1252},
    {"MSH-19 is not MSH-18", Message("|UNICODE UTF-8", "\xF6"), kCp1252},
    {"only the first MSH counts", Message("") + Message("UNICODE UTF-8", "\xF6"), kCp1252},
    {"MSH after other lines", "FHS|^~\\&\rBHS|^~\\&\r" + Message("UNICODE UTF-8", "\xF6"), kUtf8},
    {"MSH after lines of each end",
     "FHS|^~\\&\nBHS|^~\\&\r\nPID|1\r\n\n" + Message("UNICODE UTF-8", "\xF6"), kUtf8},
    {"MSH after framing inside a line is no MSH",
     "PID|1\x1C" + OnlyMsh18("", "UNICODE UTF-8", "\r\xF6"), kCp1252},
    {"MSH after lines full of M", "MMM|M\rMS|M\r\x0B" + Message("UNICODE UTF-8", "\xF6"), kUtf8},
    {"MSH inside a line is no MSH", "PID|1\nOBX|" + OnlyMsh18("", "UNICODE UTF-8", "\r\xF6"),
     kCp1252},
    {"lower-case msh is no MSH", "msh" + OnlyMsh18("", "UNICODE UTF-8", "\r\xF6").substr(3),
     kCp1252},
    {"well-formed 2, 3 and 4 bytes",
     Message("",
             "Zo\xC3\xAB^Schr\xC3\xB6"
             "der \xD0\x96 \xE4\xB8\xAD \xF0\x9F\x98\x80"),
     kUtf8},
    {"a Windows-1252 letter", Message("", "Zo\xEB"), kCp1252},
    {"a stray continuation byte", Message("", "\xC3\xAB\xAB"), kCp1252},
    {"overlong", Message("", "\xC0\xAF"), kCp1252},
    {"a surrogate", Message("", "\xED\xA0\x80"), kCp1252},
    {"beyond U+10FFFF", Message("", "\xF4\x90\x80\x80"), kCp1252},
    {"cut off at the end", Message("", "") + "\xE4\xB8", kCp1252},
    {"MSH-18 wins over malformed bytes", Message("UNICODE UTF-8", "Zo\xEB"), kUtf8},
};

// An overlong form, a surrogate, a value past U+10FFFF, a stray continuation byte or a sequence
// cut off at the end gives Windows-1252, unless the byte order mark or MSH-18 already said UTF-8.
TEST(EncodingDetector, TellsTheEncoding) {
    for (const Case& c : kCases) {
        EXPECT_EQ(DetectWhole(c.bytes), c.expected) << c.what;
    }
}

// The result depends only on the bytes, not on how loading cuts them into pieces.
TEST(EncodingDetector, PiecesDoNotMatter) {
    std::mt19937 rng(7);
    for (const Case& c : kCases) {
        for (int round = 0; round < 20; ++round) {
            EncodingDetector detector;
            for (std::size_t at = 0; at < c.bytes.size();) {
                // Round 0 feeds single bytes. Other rounds draw 0 to 9 bytes, so empty pieces are
                // taken too, and seed 7 repeats the same cuts each run.
                const std::size_t n =
                    round == 0 ? 1 : std::uniform_int_distribution<std::size_t>(0, 9)(rng);
                detector.Take(std::string_view(c.bytes).substr(at, n));
                at += n;
            }
            ASSERT_EQ(detector.Result(), c.expected) << c.what << ", round " << round;
        }
    }
}

TEST(EncodingDetector, StopsLookingOnceSettled) {
    EncodingDetector detector;
    detector.Take("\xEF\xBB\xBF");
    // The byte order mark settles the result at once, so the invalid bytes taken next change
    // nothing.
    EXPECT_TRUE(detector.Settled());
    detector.Take("\xFF\xFF");
    EXPECT_EQ(detector.Result(), kUtf8);

    EncodingDetector malformed;
    malformed.Take(Message("8859/1", "\xFF"));
    // Once MSH-18 names another set, a malformed byte settles on Windows-1252.
    EXPECT_TRUE(malformed.Settled());
    EXPECT_EQ(malformed.Result(), kCp1252);

    // Well-formed so far is never settled: a later byte may still be malformed.
    EncodingDetector wellFormed;
    wellFormed.Take(Message("", "\xC3\xB6"));
    EXPECT_FALSE(wellFormed.Settled());
    EXPECT_EQ(wellFormed.Result(), kUtf8);
    // A lone 0xF6 is malformed, so it turns the result.
    wellFormed.Take("\xF6");
    EXPECT_EQ(wellFormed.Result(), kCp1252);
}

}  // namespace
}  // namespace segvane::core
