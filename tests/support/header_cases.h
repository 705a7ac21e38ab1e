#pragma once

// The lines every reader of the header rule is fed in the agreement tests: framing variants,
// custom delimiters, batch headers, a lower-case msh and a segment after a CR inside a line. Each
// case names what every consumer must find at its target: the segment and field the panel
// designates, the path of the element (the path line, Go to, the Inspector, find's In field and
// segvane-query), and whether the first MSH's MSH-18 makes the file UTF-8.

#include <string>
#include <vector>

namespace segvane::test {

struct HeaderCase {
    const char* name;
    std::string bytes;   // the whole file
    std::string target;  // text whose first byte the caret stands on (its first occurrence)
    std::string segment;
    int field = 0;
    std::string path;  // of the innermost element holding the target; empty outside a message
    bool utf8ByHeader = false;
    // The role the editor colours the byte before the target with: 'f' field separator,
    // 'd' another delimiter, 't' text.
    char roleBefore = 'f';
};

// An MSH with the given separator and encoding characters whose MSH-18 says UNICODE UTF-8.
inline std::string Utf8Header(char separator, const std::string& encoding) {
    std::string msh = "MSH" + std::string(1, separator) + encoding;
    for (const char* value : {"APP", "FAC", "", "", "", "", "ORU^R01", "1", "P", "2.5", "", "", "",
                              "", "", "UNICODE UTF-8"}) {
        msh += separator;
        msh += value;
    }
    return msh;
}

inline const std::vector<HeaderCase>& HeaderCases() {
    static const std::vector<HeaderCase> cases = {
        {"custom delimiters", Utf8Header('#', "@!$%") + "\rOBX#1#ST#CODE@TEXT#x\r", "TEXT", "OBX",
         3, "OBX-3.2", true, 'd'},
        {"framed by VT", "\x0B" + Utf8Header('|', "^~\\&") + "\rPID|1||X\r\x1C\r", "FAC", "MSH", 4,
         "MSH-4", true, 'f'},
        {"framed by FF", "\x0C" + Utf8Header('|', "^~\\&") + "\rPID|1||X\r", "X\r", "PID", 3,
         "PID-3", true, 'f'},
        {"byte order mark", "\xEF\xBB\xBFMSH|^~\\&|APP|FAC\rPID|1|X^Y\r", "Y", "PID", 2, "PID-2.2",
         true, 'd'},
        {"batch header", "FHS|^~\\&|APP|FAC\rBHS#@!$%#B\rMSH|^~\\&|M\rPID|1\r", "APP", "FHS", 3, "",
         false, 'f'},
        {"lower-case msh", "msh|^~\\&|APP|FAC||||||||||||||UNICODE UTF-8\rPID|1|X\r", "X", "PID", 2,
         "", false, 'f'},
        {"segment after a CR inside a line", "MSH|^~\\&|A\nPID|1|X\rPV1|2|Z\n", "Z", "PV1", 2,
         "PV1-2", false, 'f'},
    };
    return cases;
}

}  // namespace segvane::test
