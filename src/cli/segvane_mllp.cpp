// segvane-mllp: sends HL7 messages to an interface over MLLP, or listens for them.
#include <QCoreApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "mllp_arguments.h"
#include "mllp_commands.h"
#include "program_output.h"

void segvane::cli::Complain(const std::string& message) {
    std::fprintf(stderr, "segvane-mllp: %s\n", message.c_str());
}

int main(int argc, char** argv) {
    using namespace segvane::cli;
    const MllpArguments arguments =
        ParseMllpArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (arguments.help) return WriteStandardOutput(kMllpHelp);
    if (arguments.version) return WriteStandardOutput(VersionLine("segvane-mllp") + "\n");
    if (!arguments.error.empty()) {
        Complain(arguments.error);
        std::fputs("Try 'segvane-mllp --help' for more information.\n", stderr);
        return 2;
    }
    // Qt's own event loop rather than GLib's: GLib's wakes itself through a second descriptor each
    // time a socket starts or stops waiting to write, which is twice per answer here.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
    QCoreApplication application(argc, argv);
    return arguments.command == MllpArguments::Command::Send ? RunSend(arguments)
                                                             : RunListen(arguments);
}
