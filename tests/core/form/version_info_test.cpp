/*
 * Tests QueryVersionInfo, which follows a backslash path into a VersionInfo. It answers with a
 * text, a span of Translation pairs or the FixedVersions, or with nothing when the path does not
 * end at a value. Path parts match without regard to case. ProgramVersionInfo supplies the
 * program's own table and fixed versions.
 */
#include "form/version_info.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

namespace segvane::core {
namespace {

// Any answer that is not a text becomes "<not a text>", so a wrong kind fails the comparison
// instead of looking absent.
std::optional<std::string> QueryText(const VersionInfo& info, std::string_view path) {
    const auto answer = QueryVersionInfo(info, path);
    if (!answer) return std::nullopt;
    // get_if gives null when the variant holds a translation span or fixed versions.
    const auto* text = std::get_if<std::string_view>(&*answer);
    if (text == nullptr) return "<not a text>";
    return std::string(*text);
}

struct TextQuery {
    const char* path;
    std::optional<std::string> expected;
};

TEST(VersionInfoQuery, TextsByPathWithoutRegardToCase) {
    const TextQuery cases[] = {
        {"\\StringFileInfo\\040904e4\\CompanyName", "Segvane Software"},
        {"\\stringfileinfo\\040904E4\\COMPANYNAME", "Segvane Software"},
        {"\\StringFileInfo\\040904e4\\phone", "+1 555 0100"},
        {"\\StringFileInfo\\040904e4\\WebSite", "http://www.segvane.example.com"},
        {"\\StringFileInfo\\040904e4\\FileVersion", "1.2.0.8"},
        {"\\StringFileInfo\\040904e4\\ProductVersion", "1.2f"},
        {"StringFileInfo\\040904e4\\ProductVersion", "1.2f"},  // leading backslash optional
        {"\\StringFileInfo\\040904e4\\ProductName", ""},       // present, empty
        {"\\StringFileInfo\\040904e4\\LegalCopyright", ""},
        {"\\StringFileInfo\\040904e4\\NoSuchKey", std::nullopt},
        {"\\StringFileInfo\\040904e5\\CompanyName", std::nullopt},  // another table
        {"\\StringFileInfo\\040904e4", std::nullopt},               // a table is not a text
        {"\\StringFileInfo\\040904e4\\CompanyName\\More", std::nullopt},
        {"\\VarFileInfo\\CompanyName", std::nullopt},
    };
    for (const auto& c : cases) {
        // A table name and paths that go past a text are not texts and give no answer. A key
        // present with empty text still answers "".
        EXPECT_EQ(QueryText(ProgramVersionInfo(), c.path), c.expected) << c.path;
    }
}

TEST(VersionInfoQuery, TranslationTableAndFixedVersions) {
    for (const char* path : {"\\VarFileInfo\\Translation", "\\varfileinfo\\TRANSLATION"}) {
        const auto answer = QueryVersionInfo(ProgramVersionInfo(), path);
        ASSERT_TRUE(answer) << path;
        // In the translation table the path also matches without regard to case, and it holds
        // exactly one pair.
        const auto* pairs = std::get_if<std::span<const Translation>>(&*answer);
        ASSERT_NE(pairs, nullptr) << path;
        ASSERT_EQ(pairs->size(), 1u);
        EXPECT_EQ((*pairs)[0].language, 0x0409);
        EXPECT_EQ((*pairs)[0].codePage, 0x04E4);
    }
    // The translation table's parent is not a value and gives no answer.
    EXPECT_FALSE(QueryVersionInfo(ProgramVersionInfo(), "\\VarFileInfo"));

    // Both the root path and the empty path give the fixed versions.
    for (const char* path : {"\\", ""}) {
        const auto answer = QueryVersionInfo(ProgramVersionInfo(), path);
        ASSERT_TRUE(answer) << path;
        const auto* fixed = std::get_if<FixedVersions>(&*answer);
        ASSERT_NE(fixed, nullptr);
        EXPECT_EQ(fixed->file, (VersionNumber{1, 2, 0, 8}));
        EXPECT_EQ(fixed->product, (VersionNumber{1, 2, 0, 8}));
    }
}

TEST(VersionInfoQuery, NoTranslationTableWhenNoTranslations) {
    // The designated initializer leaves the translations empty, so the Translation path gives
    // nothing even though a string table exists. The upper-case table name still matches a
    // lower-case query.
    const VersionInfo info{.stringTables = {{"040904E4", {{"CompanyName", "X"}}}}};
    EXPECT_FALSE(QueryVersionInfo(info, "\\VarFileInfo\\Translation"));
    EXPECT_EQ(QueryText(info, "\\StringFileInfo\\040904e4\\companyname"), "X");
}

TEST(ProgramVersionInfo, CarriesEveryKeyOfTheStringTable) {
    const char* const empty[] = {"FileDescription", "InternalName",     "LegalCopyright",
                                 "LegalTrademarks", "OriginalFilename", "ProductName",
                                 "Comments"};
    // Each listed key must exist with empty text, which differs from a missing key giving nullopt.
    for (const char* key : empty) {
        EXPECT_EQ(
            QueryText(ProgramVersionInfo(), std::string("\\StringFileInfo\\040904E4\\") + key), "")
            << key;
    }
    const auto company = QueryText(ProgramVersionInfo(), "\\StringFileInfo\\040904E4\\CompanyName");
    const auto phone = QueryText(ProgramVersionInfo(), "\\StringFileInfo\\040904E4\\Phone");
    const auto web = QueryText(ProgramVersionInfo(), "\\StringFileInfo\\040904E4\\website");
    ASSERT_TRUE(company && phone && web);
    EXPECT_FALSE(company->empty());
    EXPECT_FALSE(phone->empty());
    // The About box opens the address only from a line holding both.
    EXPECT_TRUE(web->starts_with("http"));
    EXPECT_NE(web->find(".com"), std::string::npos);
}

}  // namespace
}  // namespace segvane::core
