// segvane-query as a user runs it: fixture files in a folder of their own, the program started
// by the shell, its output, error output and exit status checked.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "program_run.h"

namespace {

using namespace segvane;
namespace fs = std::filesystem;

// Two messages, CR only: repetitions, escapes, two OBX in the first message.
const std::string kA =
    "MSH|^~\\&|S|F|R|F|20240101||ADT^A01|A1|P|2.5\r"
    "PID|1||111~222||DOE^JOHN||19700101|M\r"
    "OBX|1|TX|||x\\S\\y\r"
    "OBX|2|TX|||second\r"
    "MSH|^~\\&|S|F|R|F|20240101||ADT^A08|A2|P|2.5\r"
    "PID|1||333||ROE^JANE||19800101|F\r";

// A batch, CR LF, the message framed by VT and FS.
const std::string kB =
    "FHS|^~\\&\r\n"
    "BHS|^~\\&\r\n"
    "\x0BMSH|^~\\&|S|F|R|F|20240101||ORU^R01|B1|P|2.5\r\n"
    "PID|1||444||POE^ANN||19900101|F\r\n"
    "\x1C\r\n"
    "BTS|1\r\n"
    "FTS|1\r\n";
const std::string kBMessage = kB.substr(kB.find('\x0B'), kB.find("BTS") - kB.find('\x0B'));

// Custom delimiters, LF only, no PID.
const std::string kC = "MSH*%$!@*S*F*R*F*2024**ADT%A01*C1*P*2.5\nEVN*A01\n";

// Decoded values that hold line breaks and other control bytes; one of them longer than the
// pieces a huge value is decoded in.
const std::string kLongValue(70000, 'a');
const std::string kD =
    "MSH|^~\\&|S|F|R|F|2024||ADT^A01|D1|P|2.5\r"
    "PID|1||9||SMITH\\X0A\\1:2:FORGED^ANN\\X0D0A\\X||19700101|F\r"
    "OBX|1|TX|||" +
    kLongValue +
    "\\X0A\\b\r"
    "NTE|1||tab\\X09\\x\x7F\r";

// UTF-8 text with quotes, commas, escapes of delimiters and of control bytes; a second message
// without PID and OBX.
const std::string kE =
    "MSH|^~\\&|S|F|R|F|2024||ORU^R01|E1|P|2.5\r"
    "PID|1||7~8||\"Quote\", Comma^Zo\xC3\xAB\\T\\Anne||19700101|F\r"
    "OBX|1|TX|||a\\E\\b\\F\\c\\X09\\d\\X0D0A\\e\r"
    "OBX|2|TX|||second\r"
    "MSH|^~\\&|S|F|R|F|2024||ORU^R01|E2|P|2.5\r"
    "EVN|A01\r";

// Windows-1252 (a byte that is no UTF-8).
const std::string kW = "MSH|^~\\&|S|F|R|F|2024||ADT^A01|W1|P|2.5\rPID|1||1||M\xDCLLER^J\xFCRGEN\r";

// The bytes as one gzip member.
std::string Gzip(const std::string& bytes) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, bytes.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The fixture files, in a folder of this process's own, removed at the end.
class Fixtures : public test::FixtureFolder {
public:
    Fixtures()
        : FixtureFolder("segvane-query-test-", {{"a.hl7", kA},
                                                {"b.hl7", kB},
                                                {"c.hl7", kC},
                                                {"d.hl7", kD},
                                                {"e.hl7", kE},
                                                {"w.hl7", kW},
                                                {"unreadable.hl7", kA}}) {
        const fs::path& folder_ = Path();
        // Archives: whole, two members, without the trailer, with damaged data.
        const std::string a = Gzip(kA);
        std::string damaged = a;
        damaged[3] = '\xE0';  // header flags no gzip has
        const std::pair<const char*, std::string> archives[] = {
            {"a.hl7.gz", a},
            {"ac.hl7.gz", a + Gzip(kC)},
            {"cut.hl7.gz", a.substr(0, a.size() - 8)},
            {"damaged.hl7.gz", damaged},
        };
        for (const auto& [name, bytes] : archives) {
            std::ofstream(folder_ / name, std::ios::binary) << bytes;
        }
        // A folder to walk: files in two levels, a file that --include leaves out, a link.
        fs::create_directories(folder_ / "tree" / "sub");
        std::ofstream(folder_ / "tree" / "b.hl7", std::ios::binary) << kB;
        std::ofstream(folder_ / "tree" / "notes.txt", std::ios::binary) << "no messages\n";
        std::ofstream(folder_ / "tree" / "sub" / "a.hl7.gz", std::ios::binary) << a;
        fs::create_symlink("../c.hl7", folder_ / "tree" / "link.hl7");
        fs::create_directories(folder_ / "locked");
        std::ofstream(folder_ / "list.txt", std::ios::binary) << "a.hl7\r\n\nc.hl7\ntree/sub\n";
    }
    // A folder made unreadable cannot be removed until it is readable again.
    ~Fixtures() { fs::permissions(Path() / "locked", fs::perms::owner_all); }
};

const fs::path& Folder() {
    static const Fixtures fixtures;
    return fixtures.Path();
}

using Result = test::ProgramResult;
using Case = test::ProgramCase;

Result RunProgram(const std::vector<std::string>& arguments, const std::string& input = "") {
    return test::RunIn(Folder(), SEGVANE_QUERY_PROGRAM, arguments, input);
}

void Check(const Case& c) {
    test::CheckRun(Folder(), SEGVANE_QUERY_PROGRAM, c);
}

TEST(QueryProgram, PrintsTheValueAtAPathForEveryOccurrence) {
    const Case cases[] = {
        {{"PID-5.1", "a.hl7"}, 0, "DOE\nROE\n"},
        {{"PID-5", "a.hl7"}, 0, "DOE^JOHN\nROE^JANE\n"},
        {{"PID-3", "a.hl7"}, 0, "111~222\n333\n"},
        {{"PID-3[2]", "a.hl7"}, 0, "222\n\n"},
        {{"PID-99", "a.hl7"}, 0, "\n\n"},
        {{"OBX-5", "a.hl7"}, 0, "x^y\nsecond\n"},
        {{"--raw", "OBX-5", "a.hl7"}, 0, "x\\S\\y\nsecond\n"},
        {{"OBX[2]-5", "a.hl7"}, 0, "second\n"},
        {{"MSH-1", "c.hl7"}, 0, "*\n"},
        {{"MSH-2", "c.hl7"}, 0, "%$!@\n"},
        {{"MSH-9.2", "c.hl7"}, 0, "A01\n"},
        {{"PID-5.1", "b.hl7"}, 0, "POE\n"},
        {{"BHS-1", "b.hl7"}, 1, ""},
        {{"ZZZ-1", "a.hl7"}, 1, ""},
        {{"PID-5.1", "c.hl7"}, 1, ""},
    };
    for (const Case& c : cases) Check(c);
}

TEST(QueryProgram, KeepsEveryDecodedValueOnOneLine) {
    const Case cases[] = {
        {{"-n", "PID-5.1", "d.hl7"}, 0, "1:2:SMITH\\X0A\\1:2:FORGED\n"},
        {{"PID-5.2", "d.hl7"}, 0, "ANN\\X0D\\\\X0A\\X\n"},
        {{"NTE-3", "d.hl7"}, 0, "tab\\X09\\x\\X7F\\\n"},
        {{"OBX-5", "d.hl7"}, 0, kLongValue + "\\X0A\\b\n"},
        // As written: a field of several components, and --raw.
        {{"PID-5", "d.hl7"}, 0, "SMITH\\X0A\\1:2:FORGED^ANN\\X0D0A\\X\n"},
        {{"--raw", "PID-5.1", "d.hl7"}, 0, "SMITH\\X0A\\1:2:FORGED\n"},
    };
    for (const Case& c : cases) Check(c);
}

TEST(QueryProgram, WritesTables) {
    const Case cases[] = {
        // RFC 4180 quoting; decoded values, control bytes and all; an empty row as "".
        {{"--csv", "MSH-10", "PID-5.1", "OBX-5", "e.hl7"},
         0,
         "MSH-10,PID-5.1,OBX-5\r\n"
         "E1,\"\"\"Quote\"\", Comma\",\"a\\b|c\td\r\ne\"\r\n"
         "E2,,\r\n"},
        {{"--csv", "OBX[2]-5", "a.hl7"}, 0, "OBX[2]-5\r\nsecond\r\n\"\"\r\n"},
        {{"--tsv", "MSH-10", "PID-5.1", "OBX-5", "e.hl7"},
         0,
         "MSH-10\tPID-5.1\tOBX-5\n"
         "E1\t\"Quote\", Comma\ta\\\\b|c\\td\\r\\ne\n"
         "E2\t\t\n"},
        // Repetitions joined; a component from the first repetition, as the line output reads it.
        {{"--csv", "PID-3", "PID-3.1", "PID-3[2]", "a.hl7"},
         0,
         "PID-3,PID-3.1,PID-3[2]\r\n111~222,111,222\r\n333,333,\r\n"},
        {{"--csv", "--join", "; ", "PID-3", "a.hl7"}, 0, "PID-3\r\n111; 222\r\n333\r\n"},
        // One row per OBX; a message without OBX has none.
        {{"--csv", "--each", "obx", "MSH-10", "OBX-1", "OBX-5", "PID-5.1", "OBX[1]-1", "a.hl7"},
         0,
         "MSH-10,OBX-1,OBX-5,PID-5.1,OBX[1]-1\r\nA1,1,x^y,DOE,1\r\nA1,2,second,DOE,1\r\n"},
        {{"--csv", "--each", "ZZZ", "MSH-10", "a.hl7"}, 1, "MSH-10\r\n"},
        // Windows-1252 converted to UTF-8; UTF-8 kept.
        {{"--csv", "PID-5.1", "PID-5.2", "w.hl7"},
         0,
         "PID-5.1,PID-5.2\r\nM\xC3\x9CLLER,J\xC3\xBCRGEN\r\n"},
        {{"--csv", "PID-5.2", "e.hl7"}, 0, "PID-5.2\r\nZo\xC3\xAB&Anne\r\n\"\"\r\n"},
        // Several files: a file column. --where as for the line output; the header stays.
        {{"--csv", "MSH-10", "a.hl7", "c.hl7"},
         0,
         "file,MSH-10\r\na.hl7,A1\r\na.hl7,A2\r\nc.hl7,C1\r\n"},
        {{"--tsv", "--where", "PID-8=F", "MSH-10", "a.hl7"}, 0, "MSH-10\nA2\n"},
        {{"--csv", "--where", "MSH-10=Z", "MSH-10", "a.hl7"}, 1, "MSH-10\r\n"},
        // The standard's names in the first message's version.
        {{"--csv", "--names", "PID-5.1", "PID-8", "MSH-10", "a.hl7"},
         0,
         "PID-5.1 Family Name,PID-8 Administrative Sex,MSH-10 Message Control ID\r\n"
         "DOE,M,A1\r\nROE,F,A2\r\n"},
    };
    for (const Case& c : cases) Check(c);
}

TEST(QueryProgram, WritesMessagesAsJsonLines) {
    const Case cases[] = {
        {{"--json", "c.hl7"},
         0,
         "{\"message\":1,\"line\":1,\"segments\":["
         "{\"name\":\"MSH\",\"fields\":[[[[\"*\"]]],[[[\"%$!@\"]]],[[[\"S\"]]],[[[\"F\"]]],"
         "[[[\"R\"]]],[[[\"F\"]]],[[[\"2024\"]]],[[[\"\"]]],[[[\"ADT\"],[\"A01\"]]],"
         "[[[\"C1\"]]],[[[\"P\"]]],[[[\"2.5\"]]]]},"
         "{\"name\":\"EVN\",\"fields\":[[[[\"A01\"]]]]}]}\n"},
        // Escaping, decoding, UTF-8 from Windows-1252; repetitions, components, subcomponents.
        {{"--json", "--where", "MSH-10=E1", "e.hl7"},
         0,
         "{\"message\":1,\"line\":1,\"segments\":["
         "{\"name\":\"MSH\",\"fields\":[[[[\"|\"]]],[[[\"^~\\\\&\"]]],[[[\"S\"]]],[[[\"F\"]]],"
         "[[[\"R\"]]],[[[\"F\"]]],[[[\"2024\"]]],[[[\"\"]]],[[[\"ORU\"],[\"R01\"]]],"
         "[[[\"E1\"]]],[[[\"P\"]]],[[[\"2.5\"]]]]},"
         "{\"name\":\"PID\",\"fields\":[[[[\"1\"]]],[[[\"\"]]],[[[\"7\"]],[[\"8\"]]],[[[\"\"]]],"
         "[[[\"\\\"Quote\\\", Comma\"],[\"Zo\xC3\xAB&Anne\"]]],[[[\"\"]]],[[[\"19700101\"]]],"
         "[[[\"F\"]]]]},"
         "{\"name\":\"OBX\",\"fields\":[[[[\"1\"]]],[[[\"TX\"]]],[[[\"\"]]],[[[\"\"]]],"
         "[[[\"a\\\\b|c\\td\\r\\ne\"]]]]},"
         "{\"name\":\"OBX\",\"fields\":[[[[\"2\"]]],[[[\"TX\"]]],[[[\"\"]]],[[[\"\"]]],"
         "[[[\"second\"]]]]}]}\n"},
        {{"--json", "w.hl7", "b.hl7"},
         0,
         "{\"file\":\"w.hl7\",\"message\":1,\"line\":1,\"segments\":["
         "{\"name\":\"MSH\",\"fields\":[[[[\"|\"]]],[[[\"^~\\\\&\"]]],[[[\"S\"]]],[[[\"F\"]]],"
         "[[[\"R\"]]],[[[\"F\"]]],[[[\"2024\"]]],[[[\"\"]]],[[[\"ADT\"],[\"A01\"]]],"
         "[[[\"W1\"]]],[[[\"P\"]]],[[[\"2.5\"]]]]},"
         "{\"name\":\"PID\",\"fields\":[[[[\"1\"]]],[[[\"\"]]],[[[\"1\"]]],[[[\"\"]]],"
         "[[[\"M\xC3\x9CLLER\"],[\"J\xC3\xBCRGEN\"]]]]}]}\n"
         "{\"file\":\"b.hl7\",\"message\":1,\"line\":3,\"segments\":["
         "{\"name\":\"MSH\",\"fields\":[[[[\"|\"]]],[[[\"^~\\\\&\"]]],[[[\"S\"]]],[[[\"F\"]]],"
         "[[[\"R\"]]],[[[\"F\"]]],[[[\"20240101\"]]],[[[\"\"]]],[[[\"ORU\"],[\"R01\"]]],"
         "[[[\"B1\"]]],[[[\"P\"]]],[[[\"2.5\"]]]]},"
         "{\"name\":\"PID\",\"fields\":[[[[\"1\"]]],[[[\"\"]]],[[[\"444\"]]],[[[\"\"]]],"
         "[[[\"POE\"],[\"ANN\"]]],[[[\"\"]]],[[[\"19900101\"]]],[[[\"F\"]]]]}]}\n"},
    };
    for (const Case& c : cases) Check(c);
}

// Python's csv and json modules read the tables and the JSON back to the values the line output
// prints.
TEST(QueryProgram, TablesReadBackAsTheLineOutputsValues) {
    for (const char* file : {"a.hl7", "d.hl7", "e.hl7"}) {
        SCOPED_TRACE(file);
        const std::string command =
            std::string("/usr/bin/python3 ") + SEGVANE_TABLE_READBACK + " " +
            SEGVANE_QUERY_PROGRAM + " " + test::ShellQuoted((Folder() / file).string()) +
            " MSH-10 PID-3 PID-5.1 PID-5.2 OBX-1 OBX-5 OBX-5.1 NTE-3 "
            "PID-99.1 >" +
            test::ShellQuoted((Folder() / "readback.txt").string()) + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0)
            << test::ReadWholeFile(Folder() / "readback.txt");
    }
}

TEST(QueryProgram, LeavesOutMessagesPastTheMostAndSaysSo) {
    const Case cases[] = {
        {{"--max-message", "60", "MSH-10", "a.hl7", "c.hl7"},
         2,
         "c.hl7:C1\n",
         "segvane-query: a.hl7: message 1 (line 1) is longer than --max-message (60 bytes): "
         "skipped\nsegvane-query: a.hl7: message 2 (line 5)"},
        {{"--max-message=1k", "--count", "a.hl7"}, 0, "2\n"},
        {{"--max-message", "0", "--count", "a.hl7"}, 2, "", "--max-message needs a size"},
        {{"--max-message", "1X", "--count", "a.hl7"}, 2, "", "--max-message needs a size"},
        {{"--max-message", "99999999999G", "--count", "a.hl7"}, 2, "", "needs a size"},
    };
    for (const Case& c : cases) Check(c);
}

#if defined(__SANITIZE_ADDRESS__)
#define SEGVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SEGVANE_ADDRESS_SANITIZER 1
#endif
#endif

// Under a 200 MB address-space limit: a 300 MB line outside any message is read in bounded
// memory, and a 400 MB message the limit cannot hold ends with a message and status 2, not an
// abort. (The address sanitizer reserves more address space than the limit.)
TEST(QueryProgram, BoundedMemoryAndOutOfMemoryAsAnError) {
#ifdef SEGVANE_ADDRESS_SANITIZER
    GTEST_SKIP() << "address-space limits do not apply under the address sanitizer";
#else
    const std::string limit = "ulimit -v 200000; ";
    const std::string program = std::string(SEGVANE_QUERY_PROGRAM);
    const std::string out = test::ShellQuoted((Folder() / "limited.txt").string());
    const auto run = [&](const std::string& pipeline) {
        const int raw = std::system(("(" + limit + pipeline + ") >" + out + " 2>&1").c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    EXPECT_EQ(run("head -c 300M /dev/zero | " + program + " --count -"), 1);
    EXPECT_EQ(test::ReadWholeFile(Folder() / "limited.txt"), "0\n");
    EXPECT_EQ(run("{ printf 'MSH|^~\\\\&|A\\rOBX|'; head -c 400M /dev/zero | tr '\\0' a; } | " +
                  program + " --max-message 2G OBX-1 -"),
              2);
    EXPECT_EQ(test::ReadWholeFile(Folder() / "limited.txt"),
              "segvane-query: out of memory (--max-message leaves out messages larger than a "
              "size)\n");
#endif
}

TEST(QueryProgram, SummarisesFieldsOverAllFiles) {
    const Case cases[] = {
        {{"--stats", "--top", "2", "PID-8", "PID-3", "OBX-5", "a.hl7", "b.hl7", "c.hl7"},
         0,
         "PID-8\tmessages\t4\nPID-8\twith value\t3\nPID-8\tdistinct\t2\n"
         "PID-8\tshortest\t1\tM\nPID-8\tlongest\t1\tM\n"
         "PID-8\ttop\t2\tF\nPID-8\ttop\t1\tM\n"
         "PID-3\tmessages\t4\nPID-3\twith value\t3\nPID-3\tdistinct\t3\n"
         "PID-3\tshortest\t3\t333\nPID-3\tlongest\t7\t111~222\n"
         "PID-3\ttop\t1\t111~222\nPID-3\ttop\t1\t333\n"
         "OBX-5\tmessages\t4\nOBX-5\twith value\t1\nOBX-5\tdistinct\t1\n"
         "OBX-5\tshortest\t3\tx^y\nOBX-5\tlongest\t3\tx^y\nOBX-5\ttop\t1\tx^y\n"},
        // Decoded control bytes stay on their line.
        {{"--stats", "--where", "MSH-10=D1", "PID-5.1", "d.hl7"},
         0,
         "PID-5.1\tmessages\t1\nPID-5.1\twith value\t1\nPID-5.1\tdistinct\t1\n"
         "PID-5.1\tshortest\t16\tSMITH\\X0A\\1:2:FORGED\n"
         "PID-5.1\tlongest\t16\tSMITH\\X0A\\1:2:FORGED\n"
         "PID-5.1\ttop\t1\tSMITH\\X0A\\1:2:FORGED\n"},
        {{"--stats", "--where", "MSH-10=Z", "PID-5", "a.hl7"},
         1,
         "PID-5\tmessages\t0\nPID-5\twith value\t0\nPID-5\tdistinct\t0\n"},
        {{"--stats", "a.hl7"}, 2, "", "--stats needs at least one PATH"},
        {{"--top", "3", "PID-5", "a.hl7"}, 2, "", "--top goes with --stats"},
        {{"--stats", "--top", "x", "PID-5", "a.hl7"}, 2, "", "--top needs a number"},
    };
    for (const Case& c : cases) Check(c);
}

TEST(QueryProgram, ReadsArchivesFoldersAndListsOfFiles) {
    std::vector<Case> cases = {
        {{"MSH-10", "a.hl7.gz"}, 0, "A1\nA2\n"},
        {{"--count", "ac.hl7.gz"}, 0, "3\n"},
        // The messages before the fault come out; the exit status says the archive failed.
        {{"MSH-10", "cut.hl7.gz", "c.hl7"},
         2,
         "cut.hl7.gz:A1\ncut.hl7.gz:A2\nc.hl7:C1\n",
         "segvane-query: cut.hl7.gz: the archive is truncated\n"},
        {{"MSH-10", "damaged.hl7.gz"},
         2,
         "",
         "segvane-query: damaged.hl7.gz: the archive is damaged: unknown header flags set\n"},
        // Sorted, links not followed, --include by name; every file named.
        {{"--count", "-r", "tree"}, 0, "tree/b.hl7:1\ntree/notes.txt:0\ntree/sub/a.hl7.gz:2\n"},
        {{"--count", "--recursive", "--include", "*.hl7", "--include=*.gz", "tree"},
         0,
         "tree/b.hl7:1\ntree/sub/a.hl7.gz:2\n"},
        {{"--count", "tree"}, 2, "", "segvane-query: tree: Is a directory\n"},
        {{"--count", "--files-from", "-", "-r"},
         0,
         "a.hl7:2\nc.hl7:1\ntree/sub/a.hl7.gz:2\n",
         "",
         "list.txt"},
        {{"--csv", "MSH-10", "--files-from", "list.txt", "b.hl7"},
         2,
         "file,MSH-10\r\nb.hl7,B1\r\na.hl7,A1\r\na.hl7,A2\r\nc.hl7,C1\r\n",
         "segvane-query: tree/sub: Is a directory"},
        {{"--count", "--files-from", "missing.txt"}, 2, "", "segvane-query: missing.txt: No such"},
        {{"--count", "--files-from", "/proc/self/mem"},
         2,
         "",
         "segvane-query: /proc/self/mem: cannot be read to its end\n"},
        {{"--count", "--include", "*.hl7", "tree"}, 2, "", "--include goes with -r"},
        {{"--count", "--files-from", "-", "-"}, 2, "", "standard input cannot hold both"},
    };
    if (test::MakeUnreadable(Folder() / "locked")) {
        cases.push_back({{"--count", "-r", "locked", "a.hl7"},
                         2,
                         "a.hl7:2\n",
                         "segvane-query: locked: Permission denied\n"});
    }
    for (const Case& c : cases) Check(c);
}

TEST(QueryProgram, NumbersLinesAndNamesFiles) {
    const Case cases[] = {
        // Every line counts, batch segments and framing-only lines included.
        {{"-n", "PID-5.1", "a.hl7"}, 0, "1:2:DOE\n2:6:ROE\n"},
        {{"--line-number", "OBX-1", "a.hl7"}, 0, "1:3:1\n1:4:2\n"},
        {{"-n", "PID-5.1", "b.hl7"}, 0, "1:4:POE\n"},
        {{"PID-5.1", "a.hl7", "b.hl7", "c.hl7"}, 0, "a.hl7:DOE\na.hl7:ROE\nb.hl7:POE\n"},
        {{"PID-5.1", "c.hl7", "b.hl7", "-n"}, 0, "b.hl7:1:4:POE\n"},
        {{"MSH-10", "-"}, 0, "A1\nA2\n", "", "a.hl7"},
        {{"MSH-10", "c.hl7", "-"},
         0,
         "c.hl7:C1\n(standard input):A1\n(standard input):A2\n",
         "",
         "a.hl7"},
    };
    for (const Case& c : cases) Check(c);
}

TEST(QueryProgram, WhereSelectsMessages) {
    const Case cases[] = {
        {{"--where", "PID-8=F", "PID-5.1", "a.hl7"}, 0, "ROE\n"},
        {{"--where", "PID-8!=F", "PID-5.1", "a.hl7"}, 0, "DOE\n"},
        {{"--where=PID-8=F", "--where", "PID-3=333", "PID-5", "a.hl7"}, 0, "ROE^JANE\n"},
        {{"--where", "PID-8=F", "--where", "PID-3=111", "PID-5", "a.hl7"}, 1, ""},
        // A field is compared whole; a repetition or an escaped value as it would print.
        {{"--where", "PID-3=222", "MSH-10", "a.hl7"}, 1, ""},
        {{"--where", "PID-3[2]=222", "MSH-10", "a.hl7"}, 0, "A1\n"},
        {{"--where", "OBX-5=x^y", "MSH-10", "a.hl7"}, 0, "A1\n"},
        {{"--where", "OBX-5=second", "MSH-10", "a.hl7"}, 0, "A1\n"},
        {{"--where", "OBX-5!=second", "MSH-10", "a.hl7"}, 0, "A2\n"},
        // Absent elements compare as empty; a message without the segment has no value at all.
        {{"--where", "PID-20=", "MSH-10", "a.hl7"}, 0, "A1\nA2\n"},
        {{"--where", "ZZZ-1=", "MSH-10", "a.hl7"}, 1, ""},
        {{"--where", "ZZZ-1!=x", "MSH-10", "a.hl7"}, 0, "A1\nA2\n"},
        {{"--where", "MSH-9=ADT^A08", "--count", "a.hl7", "b.hl7"}, 0, "a.hl7:1\nb.hl7:0\n"},
    };
    for (const Case& c : cases) Check(c);
}

TEST(QueryProgram, WritesMessagesAsTheyStandAndCountsThem) {
    const Case cases[] = {
        {{"--messages", "a.hl7"}, 0, kA},
        {{"--messages", "b.hl7"}, 0, kBMessage},
        {{"--messages", "c.hl7", "b.hl7", "a.hl7"}, 0, kC + kBMessage + kA},
        {{"--messages", "--where", "MSH-10=A2", "a.hl7"}, 0, kA.substr(kA.find("MSH", 1))},
        {{"--messages", "--where", "MSH-10=Z", "a.hl7"}, 1, ""},
        {{"--count", "a.hl7"}, 0, "2\n"},
        {{"--count", "a.hl7", "b.hl7", "c.hl7"}, 0, "a.hl7:2\nb.hl7:1\nc.hl7:1\n"},
        {{"--count", "--where", "PID-8=X", "a.hl7"}, 1, "0\n"},
    };
    for (const Case& c : cases) Check(c);
}

TEST(QueryProgram, BadUsageAndUnreadableFilesExitWithTwo) {
    std::vector<Case> cases = {
        {{"PID-0", "a.hl7"},
         2,
         "",
         "segvane-query: bad path 'PID-0': the field number starts at 1"},
        {{"PID-5.", "a.hl7"}, 2, "", "bad path 'PID-5.': expected the component number"},
        {{"PID-5"}, 2, "", "segvane-query: no FILE given"},
        {{}, 2, "", "segvane-query: no PATH given"},
        {{"--where", "PID-8", "PID-5", "a.hl7"},
         2,
         "",
         "bad condition 'PID-8': expected PATH=VALUE or PATH!=VALUE"},
        {{"--where", "PID-0=1", "PID-5", "a.hl7"},
         2,
         "",
         "bad condition 'PID-0=1': the field number starts at 1"},
        {{"PID-5", "a.hl7", "--where"}, 2, "", "--where needs PATH=VALUE"},
        // After "--" an argument that looks like an option is the PATH.
        {{"--", "-n", "a.hl7"}, 2, "", "bad path '-n'"},
        {{"--bogus", "PID-5", "a.hl7"}, 2, "", "unknown option '--bogus'"},
        {{"--messages", "--count", "a.hl7"}, 2, "", "cannot be used together"},
        {{"-n", "--count", "a.hl7"}, 2, "", "-n goes with a PATH"},
        {{"--raw", "--messages", "a.hl7"}, 2, "", "--raw goes with a PATH"},
        {{"--csv", "--json", "a.hl7"}, 2, "", "--csv and --json cannot be used together"},
        {{"--csv", "a.hl7"}, 2, "", "--csv needs at least one PATH"},
        {{"--tsv", "PID-5"}, 2, "", "no FILE given"},
        {{"-n", "--csv", "PID-5", "a.hl7"}, 2, "", "-n goes with a PATH, not with --csv"},
        {{"--names", "PID-5", "a.hl7"}, 2, "", "--names goes with --csv or --tsv"},
        {{"--json", "--each", "OBX", "a.hl7"}, 2, "", "--each goes with --csv or --tsv"},
        {{"--csv", "--each", "OBX-5", "PID-5", "a.hl7"}, 2, "", "--each needs a segment name"},
        // The other files are still read; the exit status says a file failed.
        {{"PID-5.1", "missing.hl7", "a.hl7"},
         2,
         "a.hl7:DOE\na.hl7:ROE\n",
         "segvane-query: missing.hl7: No such file or directory\n"},
        {{"--count", "a.hl7", "."}, 2, "a.hl7:2\n", "segvane-query: .: Is a directory\n"},
        {{"--messages", "missing.hl7"}, 2, "", "segvane-query: missing.hl7: No such file"},
        // Opened, but its first byte cannot be read: address 0 of the program's own memory.
        {{"--count", "/proc/self/mem", "a.hl7"},
         2,
         "/proc/self/mem:0\na.hl7:2\n",
         "segvane-query: /proc/self/mem: Input/output error\n"},
    };
    if (test::MakeUnreadable(Folder() / "unreadable.hl7")) {
        cases.push_back({{"--count", "unreadable.hl7"},
                         2,
                         "",
                         "segvane-query: unreadable.hl7: Permission denied\n"});
    }
    for (const Case& c : cases) Check(c);
}

// Rows of data/hl7-definitions.txt: "field 2.5 PID-5 XPN R * 250 0 Patient Name", "field 2.5
// PID-8 IS O 1 1 1 Administrative Sex", "field 2.3 PID-8 IS O 1 1 1 Sex", "code 0001 F Female".
TEST(QueryProgram, DescribesWhatTheStandardDefines) {
    const Case cases[] = {
        {{"--describe", "2.5", "PID-5"}, 0, "PID-5\tPatient Name\tXPN\t\n"},
        {{"--describe", "2.5", "pid[2]-8[3]"}, 0, "PID-8\tAdministrative Sex\tIS\t0001\n"},
        {{"--describe", "2.3", "PID-8"}, 0, "PID-8\tSex\tIS\t0001\n"},
        {{"--describe", "2.5", "PID-5.1"}, 0, "PID-5.1\tFamily Name\tFN\t\n"},
        {{"--describe", "2.5", "PID-5.1.1"}, 0, "PID-5.1.1\tSurname\tST\t\n"},
        // A version the data does not hold uses the nearest lower one.
        {{"--describe", "2.8", "MSH-9.2"}, 0, "MSH-9.2\tTrigger Event\tID\t0003\n"},
        {{"--describe", "2.5", "PID-99"}, 1, "", "PID-99 is not defined in 2.5"},
        {{"--describe", "2.5", "PID-5", "a.hl7"}, 2, "", "--describe takes VERSION and PATH"},
        {{"--describe", "two", "PID-5"}, 2, "", "bad version 'two'"},
        {{"--table", "2.5", "0001", "F"}, 0, "F\tFemale\n"},
        {{"--table", "2.5", "1", "Q"}, 1, "", "table 0001 has no code 'Q'"},
        {{"--table", "2.5", "x1"}, 2, "", "bad table number 'x1'"},
    };
    for (const Case& c : cases) Check(c);
    const Result segment = RunProgram({"--describe", "2.5", "PID"});
    EXPECT_EQ(segment.status, 0);
    EXPECT_EQ(segment.out.rfind("Patient Identification\nPID-1\tSet ID - PID\tSI\t\n", 0), 0u)
        << segment.out;
    const Result table = RunProgram({"--table", "2.7.1", "0001"});
    EXPECT_EQ(table.out.rfind("F\tFemale\nM\tMale\nO\tOther\n", 0), 0u) << table.out;
}

TEST(QueryProgram, HelpExplains) {
    const Result result = RunProgram({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("Usage: segvane-query", 0), 0u) << result.out;
    for (const char* part :
         {"--where PATH=VALUE", "--messages", "--count", "-n", "--raw", "--describe", "--table",
          "\\Xhh\\", "--csv PATH", "--tsv PATH", "--json", "--each SEG", "--join TEXT", "--names",
          "--max-message SIZE", "Exit status"}) {
        EXPECT_NE(result.out.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(RunProgram({"PID-5", "-h", "a.hl7"}).out, result.out);
}

}  // namespace
