#pragma once

#include <string>
#include <string_view>

#include "hl7/hl7_message.h"

namespace segvane::core {

// The definitions the Inspector reads a message with, and why: "2.5.1 from MSH-12",
// "2.7.1 definitions for 2.8 from MSH-12".
struct VersionChoice {
    std::string_view definitions;  // one of KnownVersions()
    std::string reason;
};

// The first of these that reads as a version (digits separated by dots) wins: the user's own
// choice, the version the message declares (MSH-12.1), the panel's version text; else 2.5.1.
VersionChoice ChooseVersion(std::string_view chosen, std::string_view declared,
                            std::string_view panel);

// MSH-12.1 of a message, unescaped; empty when it has none.
std::string DeclaredVersion(const Message& message);

}  // namespace segvane::core
