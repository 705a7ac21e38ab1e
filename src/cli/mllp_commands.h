#pragma once

#include <string>

#include "mllp_arguments.h"

namespace segvane::cli {

// Each runs its command in the application's event loop and returns the exit status.
int RunSend(const MllpArguments& arguments);
int RunListen(const MllpArguments& arguments);

// Writes "segvane-mllp: message" to standard error.
void Complain(const std::string& message);

}  // namespace segvane::cli
