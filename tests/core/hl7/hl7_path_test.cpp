/*
 * Tests ParsePath and FormatPath. Good text is parsed into a Path of segment name, occurrence,
 * field, repetition, component and subcomponent, where zero marks a part that was not written, and
 * FormatPath writes it back. Bad text gives an error message and leaves the Path at its default.
 * The error rows cover names, missing numbers, zeros, overflow, unclosed brackets and characters
 * out of place.
 */
#include "hl7/hl7_path.h"

#include <gtest/gtest.h>

#include <string>

namespace segvane::core {
namespace {

TEST(Hl7Path, ReadsEveryPartAndWritesItBack) {
    struct Row {
        const char* text;
        Path path;
        const char* written;  // nullptr: the text itself
    };
    // A Path aggregate is name, occurrence, field, repetition, component, subcomponent, with zero
    // for each part absent from the text.
    const Row rows[] = {
        {"PID", {"PID", 0, 0, 0, 0, 0}, nullptr},
        {"OBX[2]", {"OBX", 2, 0, 0, 0, 0}, nullptr},
        {"PID-5", {"PID", 0, 5, 0, 0, 0}, nullptr},
        {"PID-5.1", {"PID", 0, 5, 0, 1, 0}, nullptr},
        {"PID-5.1.2", {"PID", 0, 5, 0, 1, 2}, nullptr},
        {"OBX[2]-5", {"OBX", 2, 5, 0, 0, 0}, nullptr},
        {"PID-3[2].1", {"PID", 0, 3, 2, 1, 0}, nullptr},
        {"OBX[12]-5[3].4.5", {"OBX", 12, 5, 3, 4, 5}, nullptr},
        {"MSH-1", {"MSH", 0, 1, 0, 0, 0}, nullptr},
        {"ZP1-999999999", {"ZP1", 0, 999999999, 0, 0, 0}, nullptr},
        {"pid-5.1", {"PID", 0, 5, 0, 1, 0}, "PID-5.1"},
        {"Obx[02]-005", {"OBX", 2, 5, 0, 0, 0}, "OBX[2]-5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const ParsedPath parsed = ParsePath(row.text);
        // Stops this row on a parse failure, since the comparisons below would only repeat it.
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        EXPECT_EQ(parsed.path, row.path);
        EXPECT_EQ(FormatPath(parsed.path), row.written ? row.written : row.text);
    }
}

// Each expected message is matched as a substring, so the real error may add more around it.
TEST(Hl7Path, SaysWhatIsWrong) {
    struct Row {
        const char* text;
        const char* error;
    };
    // Messages about a missing or unexpected character quote the path read up to that point, such
    // as PID-5[1].1 before the second bracket.
    const Row rows[] = {
        {"", "the path is empty"},
        {"PI", "segment name of three letters or digits"},
        {"PIDX-1", "segment name of three letters or digits"},
        {"1AB-1", "segment name of three letters or digits"},
        {"P-D-1", "segment name of three letters or digits"},
        {"PID-", "expected the field number after PID-"},
        {"PID-x", "expected the field number after PID-"},
        {"PID-0", "the field number starts at 1"},
        {"PID[0]-1", "the occurrence number starts at 1"},
        {"PID-3[0]", "the repetition number starts at 1"},
        {"PID-5.0", "the component number starts at 1"},
        {"PID-5.1.0", "the subcomponent number starts at 1"},
        {"PID-1000000000", "the field number is too large"},
        {"PID-99999999999999999999999", "the field number is too large"},
        {"PID[2", "expected ']' after the occurrence number"},
        {"PID-3[]", "expected the repetition number after PID-3["},
        {"PID-5.", "expected the component number after PID-5."},
        {"PID-5.1.", "expected the subcomponent number after PID-5.1."},
        {"PID-5.1.1.1", "unexpected '.' after PID-5.1.1"},
        {"PID.5", "unexpected '.' after PID"},
        {"PID-5 ", "unexpected ' ' after PID-5"},
        {"PID-5[1].1[2]", "unexpected '[' after PID-5[1].1"},
        {"PID-5=x", "unexpected '=' after PID-5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const ParsedPath parsed = ParsePath(row.text);
        EXPECT_FALSE(parsed.ok());
        EXPECT_NE(parsed.error.find(row.error), std::string::npos) << parsed.error;
        // A failed parse returns the default Path, not a partly filled one.
        EXPECT_EQ(parsed.path, Path{});
    }
}

}  // namespace
}  // namespace segvane::core
