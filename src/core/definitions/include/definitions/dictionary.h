#pragma once

#include <string>
#include <string_view>

namespace segvane::core {

// The HL7 field name for a key such as "2.3PID.5"; empty when no row matches. Letters A-Z compare
// without regard to case, every other byte exactly.
std::string LookupFieldName(std::string_view key);

}  // namespace segvane::core
