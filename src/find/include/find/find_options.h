#pragma once

#include <string>

namespace segvane::find {

// What the user asks to find.
struct FindOptions {
    std::string text;  // the bytes looked for, in the file's encoding
    bool matchCase = false;
    bool regex = false;   // `text` is an RE2 regular expression
    std::string inField;  // a path (PID-5, OBX-5.1): only inside what it selects; empty: anywhere
    bool utf8 = false;    // the file's encoding is UTF-8, else a single-byte one
};

}  // namespace segvane::find
