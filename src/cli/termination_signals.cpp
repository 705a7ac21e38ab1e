/*
 * Turns SIGINT and SIGTERM into the received() Qt signal. The handler writes one byte to one end
 * of a file-scope socket pair, and a notifier on the other end reads it back and emits on the
 * event loop.
 */
#include "termination_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace segvane::cli {

namespace {

int signalPair[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    // A lone write is one of the few calls allowed in a handler; its result is ignored.
    [[maybe_unused]] const ssize_t written = ::write(signalPair[0], &byte, 1);
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // If the pair cannot be made, no handler is installed and received() never fires.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPair) != 0) return;
    notifier_ = new QSocketNotifier(signalPair[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalPair[1], &byte, 1);
        emit received();
    });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    // The handlers are reset before the pair is closed, so a late signal takes its default action
    // instead of writing to a closed descriptor.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    delete notifier_;
    for (int& end : signalPair) {
        if (end >= 0) ::close(end);
        end = -1;
    }
}

}  // namespace segvane::cli
