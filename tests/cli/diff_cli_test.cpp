// segvane-diff as a user runs it on fixture files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"

namespace {

using namespace segvane;
namespace fs = std::filesystem;

// A1 on the left: two OBX segments, the second holding the escape \S\.
const std::string kA1 =
    "MSH|^~\\&|S|F|R|F|20240101||ADT^A01|A1|P|2.5\r"
    "PID|1||111||DOE^JOHN||19700101|M\r"
    "OBX|1|TX|||first\r"
    "OBX|2|TX|||x\\S\\y\r";
const std::string kA2 =
    "MSH|^~\\&|S|F|R|F|20240101||ADT^A08|A2|P|2.5\r"
    "PID|1||333||ROE^JANE\r";
// The left file: A1 then A2, CR only.
const std::string kLeft = kA1 + kA2;

// A1 with another time, an added repetition, a changed component, trailing empty fields, an
// inserted segment holding a control byte and an escape written otherwise; A2 with other
// delimiters; A3 on this side only. CR LF.
const std::string kB1 =
    "MSH|^~\\&|S|F|R|F|20240102||ADT^A01|A1|P|2.5\r\n"
    "PID|1||111~222||DOE^JIM||19700101|M|||\r\n"
    "NTE|1||bell\x07\r\n"
    "OBX|1|TX|||first\r\n"
    "OBX|2|TX|||x\\X5E\\y\r\n";
// A2 on the right, written with '*' and "%$!@" as its delimiters. Its values match the left A2, so
// only MSH-1 and MSH-2 differ.
const std::string kB2 =
    "MSH*%$!@*S*F*R*F*20240101**ADT%A08*A2*P*2.5\r\n"
    "PID*1**333**ROE%JANE\r\n";
// Found on the right only, A3 shows as a whole MSH with an empty left value.
const std::string kB3 = "MSH|^~\\&|S|F|R|F|20240101||ADT^A04|A3|P|2.5\r\n";

// The differences of A1, A2 and A3 under a label each.
std::string Expected(const char* one, const char* two, const char* three) {
    // Each line holds the label, the path, the left value and the right value, separated by tabs;
    // an empty value stands for a side that lacks the element. The two OBX escapes decode alike
    // and show only with --raw. The trailing empty PID fields and the CR LF endings give no line,
    // and the bell byte in NTE prints as \X07\.
    return std::string(one) + "\tMSH-7\t20240101\t20240102\n" + one + "\tPID-3[2]\t\t222\n" + one +
           "\tPID-5.2\tJOHN\tJIM\n" + one + "\tNTE[1]\t\tNTE|1||bell\\X07\\\n" + two +
           "\tMSH-1\t|\t*\n" + two + "\tMSH-2\t^~\\&\t%$!@\n" + three + "\tMSH\t\tA3\n";
}

// 1,200 messages, each with another name on each side.
std::string Many(const char* name) {
    // Every pair differs only in PID-5, so --summary counts one path over 1,200 pairs and prints
    // the count with a thousands separator.
    std::string batch;
    for (int i = 0; i < 1200; ++i) {
        batch += "MSH|^~\\&|S|F|R|F|20240101||ADT^A01|M" + std::to_string(i) + "|P|2.5\rPID|1||" +
                 std::to_string(i) + "||" + name + "\r";
    }
    return batch;
}

const fs::path& Folder() {
    // Built on the first call and shared by every test; the static's destructor removes the folder
    // when the program ends.
    static const test::FixtureFolder fixtures("segvane-diff-test-",
                                              {{"left.hl7", kLeft},
                                               {"right.hl7", kB1 + kB2 + kB3},
                                               {"reordered.hl7", kB3 + kB2 + kB1},
                                               {"many-left.hl7", Many("DOE")},
                                               {"many-right.hl7", Many("ROE")},
                                               {"unreadable.hl7", kLeft}});
    return fixtures.Path();
}

// Returns the raw result, for the checks that look inside the help and version output.
test::ProgramResult RunDiff(const std::vector<std::string>& arguments) {
    return test::RunIn(Folder(), SEGVANE_DIFF_PROGRAM, arguments);
}

void Check(const test::ProgramCase& c) {
    test::CheckRun(Folder(), SEGVANE_DIFF_PROGRAM, c);
}

TEST(DiffProgram, PrintsEachDifferenceOfEachPair) {
    // Status 0 means no difference, and 1 means at least one. With --key, pairs are labelled by
    // their key values, and a second path, given with a comma or a second --key, joins them with
    // '^', as in "A1^A01". --ignore leaves out fields or whole segments. --summary counts, for
    // each path, the pairs it differs in. --count prints the number of pairs that differ.
    const test::ProgramCase cases[] = {
        {{"left.hl7", "left.hl7"}, 0, ""},
        {{"left.hl7", "right.hl7"}, 1, Expected("1", "2", "3")},
        {{"right.hl7", "left.hl7"},
         1,
         "1\tMSH-7\t20240102\t20240101\n1\tPID-3[2]\t222\t\n1\tPID-5.2\tJIM\tJOHN\n"
         "1\tNTE[1]\tNTE|1||bell\\X07\\\t\n2\tMSH-1\t*\t|\n2\tMSH-2\t%$!@\t^~\\&\n3\tMSH\tA3\t\n"},
        {{"--key", "MSH-10", "left.hl7", "reordered.hl7"}, 1, Expected("A1", "A2", "A3")},
        {{"--key", "MSH-10,MSH-9.2", "left.hl7", "reordered.hl7"},
         1,
         Expected("A1^A01", "A2^A08", "A3^A04")},
        {{"--key", "MSH-10", "--key", "MSH-9.2", "left.hl7", "reordered.hl7"},
         1,
         Expected("A1^A01", "A2^A08", "A3^A04")},
        // In order, the reordered file pairs A1 with A3: all of A1's segments after MSH differ.
        {{"--count", "left.hl7", "reordered.hl7"}, 1, "3\n"},
        {{"--ignore", "MSH-7,MSH-10", "--ignore=NTE", "left.hl7", "right.hl7"},
         1,
         "1\tPID-3[2]\t\t222\n1\tPID-5.2\tJOHN\tJIM\n2\tMSH-1\t|\t*\n2\tMSH-2\t^~\\&\t%$!@\n"
         "3\tMSH\t\tA3\n"},
        {{"--raw", "--ignore", "MSH,PID,NTE", "left.hl7", "right.hl7"},
         1,
         "1\tOBX[2]-5\tx\\S\\y\tx\\X5E\\y\n3\tMSH\t\tA3\n"},
        {{"--summary", "left.hl7", "right.hl7"},
         1,
         "MSH\t1 of 3\nMSH-1\t1 of 3\nMSH-2\t1 of 3\nMSH-7\t1 of 3\nNTE[1]\t1 of 3\n"
         "PID-3[2]\t1 of 3\nPID-5.2\t1 of 3\n"},
        {{"--summary", "--ignore", "PID-5", "many-left.hl7", "many-right.hl7"}, 0, ""},
        {{"--summary", "many-left.hl7", "many-right.hl7"}, 1, "PID-5\t1,200 of 1,200\n"},
        {{"--count", "left.hl7", "right.hl7"}, 1, "3\n"},
        {{"--count", "left.hl7", "left.hl7"}, 0, "0\n"},
    };
    for (const test::ProgramCase& c : cases) Check(c);
}

TEST(DiffProgram, ReadsStandardInputOnEitherSide) {
    // The fifth member names the fixture fed on standard input.
    const test::ProgramCase cases[] = {
        {{"-", "right.hl7"}, 1, Expected("1", "2", "3"), "", "left.hl7"},
        {{"left.hl7", "-"}, 1, Expected("1", "2", "3"), "", "right.hl7"},
        // Pairing by key reads the right side again: standard input is copied first.
        {{"--key", "MSH-10", "left.hl7", "-"}, 1, Expected("A1", "A2", "A3"), "", "reordered.hl7"},
        {{"--key", "MSH-10", "-", "reordered.hl7"}, 1, Expected("A1", "A2", "A3"), "", "left.hl7"},
    };
    for (const test::ProgramCase& c : cases) Check(c);
}

TEST(DiffProgram, BadUsageAndUnreadableFilesExitWithTwo) {
    // Usage errors and files that cannot be opened or read end with status 2 and an empty standard
    // output; the error text is matched as a part.
    std::vector<test::ProgramCase> cases = {
        {{"left.hl7"}, 2, "", "segvane-diff: LEFT and RIGHT files are needed"},
        {{"left.hl7", "right.hl7", "left.hl7"}, 2, "", "only two files are compared"},
        {{"-", "-"}, 2, "", "standard input (-) can stand for one side only"},
        {{"--key", "PID-0", "left.hl7", "right.hl7"},
         2,
         "",
         "bad --key path 'PID-0': the field number starts at 1"},
        {{"--ignore", "MSH-7,", "left.hl7", "right.hl7"}, 2, "", "bad --ignore path ''"},
        {{"left.hl7", "right.hl7", "--ignore"}, 2, "", "--ignore needs PATH"},
        {{"--summary", "--count", "left.hl7", "right.hl7"}, 2, "", "cannot be used together"},
        {{"--bogus", "left.hl7", "right.hl7"}, 2, "", "unknown option '--bogus'"},
        {{"left.hl7", "missing.hl7"},
         2,
         "",
         "segvane-diff: missing.hl7: No such file or directory\n"},
        {{"--key", "MSH-10", ".", "left.hl7"}, 2, "", "segvane-diff: .: Is a directory\n"},
        // Opened, but its first byte cannot be read: address 0 of the program's own memory. On
        // either side, paired in order or by key.
        {{"--count", "left.hl7", "/proc/self/mem"},
         2,
         "",
         "segvane-diff: /proc/self/mem: Input/output error\n"},
        {{"--count", "--key", "MSH-10", "/proc/self/mem", "left.hl7"},
         2,
         "",
         "segvane-diff: /proc/self/mem: Input/output error\n"},
        {{"--count", "--key", "MSH-10", "left.hl7", "/proc/self/mem"},
         2,
         "",
         "segvane-diff: /proc/self/mem: Input/output error\n"},
    };
    // Under the superuser the file stays readable, so the case would prove nothing and is left
    // out.
    if (test::MakeUnreadable(Folder() / "unreadable.hl7")) {
        cases.push_back({{"unreadable.hl7", "left.hl7"},
                         2,
                         "",
                         "segvane-diff: unreadable.hl7: Permission denied\n"});
    }
    for (const test::ProgramCase& c : cases) Check(c);
}

TEST(DiffProgram, HelpAndVersion) {
    const test::ProgramResult help = RunDiff({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: segvane-diff", 0), 0u) << help.out;
    for (const char* part : {"--key PATH", "--ignore PATH", "--summary", "--count", "--raw",
                             "--version", "standard input", "Exit status"}) {
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    }
    // -h between the two files still prints the same help.
    EXPECT_EQ(RunDiff({"left.hl7", "-h", "right.hl7"}).out, help.out);
    const test::ProgramResult version = RunDiff({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("segvane-diff ", 0), 0u) << version.out;
    // The version line ends with a newline.
    EXPECT_EQ(version.out.back(), '\n');
}

}  // namespace
