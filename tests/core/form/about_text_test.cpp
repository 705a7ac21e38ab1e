/*
 * Tests the text of the About box, built from version information. FillAboutText takes a pointer
 * to VersionInfo, which may be null, plus a title. It reads the string table named after the first
 * translation and turns known keys into labelled lines, each with text attributes. An attribute
 * change made by one row carries over to every row after it. PressOpensWebAddress decides whether
 * a press on a line with a selection opens a web address, and WebAddressInLine extracts that
 * address.
 */
#include "form/about_text.h"

#include <gtest/gtest.h>

namespace segvane::core {
namespace {

// Default-constructed attributes leave the control's own font as it is. The blue underlined set
// gives no size. In these tests the third flag is set only for the title and the fourth only for
// the web address.
const TextAttributes kControlFont{};
const TextAttributes kBlueUnderlined{TextColour::Blue, std::nullopt, false, true};

// The string table's name is the eight hex digits of the translation pair, and FillAboutText finds
// the table only through that name.
VersionInfo EnglishTable(std::vector<VersionString> strings) {
    return {.translations = {{0x0409, 0x04E4}},
            .stringTables = {{.name = "040904E4", .strings = std::move(strings)}}};
}

// With no product name the lines keep the control font until the web address row switches to blue
// underlined. That row's trailing blank line inherits the blue underline.
TEST(FillAboutText, ProgramVersionInfoHasNoTitleAndKeepsTheControlFont) {
    const AboutText text = FillAboutText(&ProgramVersionInfo(), "Segvane");
    EXPECT_EQ(text.caption, "About - Segvane");
    const std::vector<AboutLine> expected = {
        {"By:   Segvane Software", kControlFont},
        {"", kControlFont},
        {"Product Version:   1.2f", kControlFont},
        {"File Version:   1.2.0.8", kControlFont},
        {"", kControlFont},
        {"Phone:   +1 555 0100", kControlFont},
        {"", kControlFont},
        {"http://www.segvane.example.com", kBlueUnderlined},
        {"", kBlueUnderlined},
    };
    EXPECT_EQ(text.lines, expected);
}

// The title row is black, 12 point and bold. The rows after it stay black and 12 point with bold
// off, and the web address switches to blue underlined at 12 point. Labels are joined to their
// values by a colon and three spaces, and the caption is "About - " followed by the title.
TEST(FillAboutText, ProductNameSetsBlackTwelvePointForEveryLineAfterIt) {
    const VersionInfo info = EnglishTable({
        {"ProductName", "HL7 Viewer"},
        {"CompanyName", "Maker"},
        {"LegalCopyright", "2026 Maker"},
        {"ProductVersion", "3.0"},
        {"FileVersion", "3.0.0.1"},
        {"Phone", "555"},
        {"WebSite", "http://maker.example.com"},
    });
    const TextAttributes title{TextColour::Black, 12, true, false};
    const TextAttributes plain{TextColour::Black, 12, false, false};
    const TextAttributes link{TextColour::Blue, 12, false, true};
    const std::vector<AboutLine> expected = {
        {"HL7 Viewer", title},
        {"By:   Maker", plain},
        {"", plain},
        {"Copyright:   2026 Maker", plain},
        {"", plain},
        {"Product Version:   3.0", plain},
        {"File Version:   3.0.0.1", plain},
        {"", plain},
        {"Phone:   555", plain},
        {"", plain},
        {"http://maker.example.com", link},
        {"", link},
    };
    const AboutText text = FillAboutText(&info, "Title");
    EXPECT_EQ(text.caption, "About - Title");
    EXPECT_EQ(text.lines, expected);
}

// An empty value drops its line, the blank line after it and its attribute change. When every
// value is empty no lines are left, yet the caption still carries the title.
TEST(FillAboutText, MissingOrEmptyValuesSkipTheirRowsWithTheirAttributeChanges) {
    const VersionInfo allEmpty = EnglishTable({{"ProductName", ""},
                                               {"CompanyName", ""},
                                               {"LegalCopyright", ""},
                                               {"ProductVersion", ""},
                                               {"FileVersion", ""},
                                               {"Phone", ""},
                                               {"WebSite", ""}});
    const AboutText empty = FillAboutText(&allEmpty, "Segvane");
    EXPECT_EQ(empty.caption, "About - Segvane");
    EXPECT_TRUE(empty.lines.empty());

    // An empty product name leaves the colour and size of the control for the rows after it.
    const VersionInfo noTitle = EnglishTable({{"ProductName", ""}, {"Phone", "1"}});
    EXPECT_EQ(FillAboutText(&noTitle, "T").lines,
              (std::vector<AboutLine>{{"Phone:   1", kControlFont}, {"", kControlFont}}));
}

// A null pointer and a missing translation list give the same result: a caption of just "About"
// and one notice line in the control font. A string table that is present is not read without a
// translation.
TEST(FillAboutText, NoVersionInformationOrNoTranslationTable) {
    const std::vector<AboutLine> noInfo = {{"No version information available.", kControlFont}};
    const VersionInfo noTranslations{.stringTables = {{"040904E4", {{"CompanyName", "Maker"}}}}};
    for (const VersionInfo* info : {static_cast<const VersionInfo*>(nullptr), &noTranslations}) {
        const AboutText text = FillAboutText(info, "Segvane");
        EXPECT_EQ(text.caption, "About");
        EXPECT_EQ(text.lines, noInfo);
    }
}

// The first translation names table "040704B0", which is picked even though it is listed second.
// The order of the string tables plays no part.
TEST(FillAboutText, FirstTranslationNamesTheStringTable) {
    const VersionInfo info{
        .translations = {{0x0407, 0x04B0}, {0x0409, 0x04E4}},
        .stringTables = {{"040904E4", {{"CompanyName", "English"}}},
                         {"040704B0", {{"CompanyName", "Deutsch"}}}},
    };
    const AboutText text = FillAboutText(&info, "T");
    ASSERT_FALSE(text.lines.empty());
    EXPECT_EQ(text.lines[0].text, "By:   Deutsch");
}

// "\r\n", "\n" and "\r" each start one new line, and "\r\n" counts as a single break. Only the
// first line carries the label, and the row's blank line follows the last piece.
TEST(FillAboutText, LineBreaksInsideValuesStartNewLines) {
    const VersionInfo info = EnglishTable({{"CompanyName", "One\r\nTwo\nThree\rFour"}});
    std::vector<std::string> lines;
    for (const AboutLine& line : FillAboutText(&info, "T").lines) lines.push_back(line.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"By:   One", "Two", "Three", "Four", ""}));
}

// A press opens the address when the line contains both "http" and ".com", in either order and
// anywhere, matched case-sensitively, and the selection is at least 2 characters. A 30-character
// selection shows there is no upper limit.
TEST(PressOpensWebAddress, NeedsHttpAndDotComAndTwoSelectedCharacters) {
    struct Case {
        const char* line;
        long long selectionLength;
        bool opens;
    };
    const Case cases[] = {
        {"http://www.segvane.example.com", 2, true},
        {"http://www.segvane.example.com", 30, true},
        {"http://www.segvane.example.com", 1, false},
        {"http://www.segvane.example.com", 0, false},
        {".com and then http", 5, true},               // either order
        {"By:   http.com Ltd", 3, true},               // any line, label included
        {"HTTP://WWW.SEGVANE.EXAMPLE.COM", 5, false},  // case-sensitive
        {"http://www.segvane.example.org", 5, false},
        {"www.segvane.example.com", 5, false},
        {"No version information available.", 11, false},
        {"", 2, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PressOpensWebAddress(c.line, c.selectionLength), c.opens)
            << c.line << " / " << c.selectionLength;
    }
}

// The address runs from the first "http", which also covers "https", up to the next space, tab or
// end of line. A line with no "http" gives an empty string.
TEST(WebAddressInLine, FromHttpToTheNextBlank) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://www.segvane.example.com", "http://www.segvane.example.com"},
        {"By:   https://a.example.com/x y", "https://a.example.com/x"},
        {"see http://a.example.com\tnext", "http://a.example.com"},
        {"no address.com", ""},
        {"", ""},
    };
    for (const auto& [line, address] : cases) EXPECT_EQ(WebAddressInLine(line), address) << line;
}

}  // namespace
}  // namespace segvane::core
