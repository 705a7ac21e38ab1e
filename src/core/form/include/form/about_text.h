#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "form/version_info.h"

namespace segvane::core {

enum class TextColour {
    Control,  // the colour of the control's own font
    Black,
    Blue,
};

// The attributes a line of the About box is appended with. Colour and size left at the control's
// own until a row changes them.
struct TextAttributes {
    TextColour colour = TextColour::Control;
    std::optional<int> pointSize;  // nothing: the size of the control's own font
    bool bold = false;
    bool underline = false;

    bool operator==(const TextAttributes&) const = default;
};

struct AboutLine {
    std::string text;  // UTF-8, without a line break
    TextAttributes attributes;

    bool operator==(const AboutLine&) const = default;
};

// The caption of the About box and the lines of its version text, in order.
struct AboutText {
    std::string caption;
    std::vector<AboutLine> lines;
};

// Builds the About box's caption and version text from the program's version information
// (nullptr: the program has none), naming the string table by the first translation. Values that
// are missing or empty are left out with the words that introduce them ("By:   "), their empty
// lines and their attribute changes.
AboutText FillAboutText(const VersionInfo* info, std::string_view applicationTitle);

// True when a press in the About box's version text opens the web address: the displayed line
// holding the end of the selection mentions "http" and ".com", and at least two characters are
// selected (a single click selects nothing, a double click a word).
bool PressOpensWebAddress(std::string_view displayedLine, long long selectionLength);

// The web address within a line: from its first "http" up to the next blank, or empty.
std::string_view WebAddressInLine(std::string_view line);

}  // namespace segvane::core
