/*
 * Tests the header reader. FramingPrefixLength counts one leading byte order mark and then a run
 * of VT, FS or FF bytes, and FramingSuffixLength counts trailing FS bytes. ReadHeader recognises
 * MSH, FHS and BHS after framing and reads the delimiters they declare.
 * DeclaresMultibyteCharacters looks for characters of several bytes among the declared encoding
 * characters.
 */
#include "hl7/header.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace segvane::core {
namespace {

const std::string kBom = "\xEF\xBB\xBF";

TEST(Header, FramingIsAByteOrderMarkThenVtFsOrFf) {
    struct Row {
        std::string line;
        std::size_t prefix;
    };
    const Row rows[] = {
        {"MSH|", 0},
        {"\x0BMSH|", 1},
        {"\x0CMSH|", 1},
        {"\x1C\x0B\x0CMSH|", 3},
        {kBom + "MSH|", 3},
        {kBom + "\x0B\x0CPID|", 5},
        // A byte order mark counts only at the head; CR and LF start segments, they frame none.
        {"\x0B" + kBom + "MSH|", 1},
        {kBom + kBom + "MSH|", 3},
        {"\rMSH|", 0},
        {"\x0B\x0B", 2},
        {"", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // A second byte order mark, or one after a VT, is not framing. A line of only framing
        // bytes counts them all.
        EXPECT_EQ(FramingPrefixLength(row.line), row.prefix);
    }
    // Only FS closes a frame, so a trailing VT counts 0.
    EXPECT_EQ(FramingSuffixLength("OBX|1\x1C\x1C"), 2u);
    EXPECT_EQ(FramingSuffixLength("OBX|1\x0B"), 0u);
}

TEST(Header, HeadersAreMshFhsAndBhsAndDeclareTheirDelimiters) {
    struct Row {
        std::string line;
        std::optional<Delimiters> delimiters;  // none: no header
        std::size_t declared;
    };
    const Row rows[] = {
        {"MSH|^~\\&|APP", Delimiters{}, 4},
        {"FHS|^~\\&|APP", Delimiters{}, 4},
        {"BHS#@!$%#APP", Delimiters{'#', '@', '!', '$', '%'}, 4},
        {"MSH#@!$%", Delimiters{'#', '@', '!', '$', '%'}, 4},
        {"MSH|^~|x", Delimiters{}, 2},
        {"MSH||x", Delimiters{}, 0},
        {"\x0C\x0BMSH*%$!@*", Delimiters{'*', '%', '$', '!', '@'}, 4},
        {kBom + "MSH;^~\\&;", Delimiters{';', '^', '~', '\\', '&'}, 4},
        // FS bytes closing a frame declare nothing.
        {"MSH|^\x1C", Delimiters{}, 1},
        {"MSH", std::nullopt, 0},
        {"msh|^~\\&", std::nullopt, 0},
        {"MSHX|^~\\&", std::nullopt, 0},
        {"BTS|1", std::nullopt, 0},
        {"PID|1", std::nullopt, 0},
        {"\rMSH|^~\\&", std::nullopt, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // declared counts the encoding characters present before the next field separator, at most
        // four: "MSH|^~|x" gives 2 and keeps the defaults for the others. The name is
        // case-sensitive and must be followed directly by the separator.
        const std::optional<HeaderDeclaration> header = ReadHeader(row.line);
        ASSERT_EQ(header.has_value(), row.delimiters.has_value());
        // For a line that is not a header, ReadDelimiters gives the default Delimiters.
        EXPECT_EQ(ReadDelimiters(row.line), row.delimiters.value_or(Delimiters{}));
        if (!header) continue;
        EXPECT_EQ(header->delimiters, *row.delimiters);
        EXPECT_EQ(header->declared, row.declared);
    }
}

TEST(Header, TellsEncodingCharactersOfSeveralBytes) {
    // The same two high bytes count only inside the encoding characters. After the declaration or
    // on a non-header line they give false.
    EXPECT_TRUE(DeclaresMultibyteCharacters("MSH|^\xCB\x9C\\&|APP"));
    EXPECT_TRUE(
        DeclaresMultibyteCharacters("\x0B"
                                    "BHS#\xC3\xA9#X"));
    EXPECT_FALSE(DeclaresMultibyteCharacters("MSH|^~\\&|\xCB\x9C"));
    EXPECT_FALSE(DeclaresMultibyteCharacters("PID|\xCB\x9C"));
    EXPECT_FALSE(DeclaresMultibyteCharacters("MSH"));
}

TEST(Header, OnlyDeclaredDelimitersCountAsOthers) {
    const HeaderDeclaration two = *ReadHeader("MSH|^~|x");
    // Only the two declared encoding characters count, and the field separator never does. A
    // default HeaderDeclaration answers true for '&'.
    EXPECT_TRUE(two.DeclaresOther('^'));
    EXPECT_TRUE(two.DeclaresOther('~'));
    EXPECT_FALSE(two.DeclaresOther('\\'));
    EXPECT_FALSE(two.DeclaresOther('|'));
    EXPECT_TRUE(HeaderDeclaration{}.DeclaresOther('&'));
}

}  // namespace
}  // namespace segvane::core
