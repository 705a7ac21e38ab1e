#include "core/message_appender.h"

#include <fstream>

namespace segvane::core {

namespace {

bool EndsLine(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

bool MessageAppender::Append(std::string_view message) {
    bool ok = !lineOpen_ || std::fputc('\r', file_) != EOF;
    ok = ok && std::fwrite(message.data(), 1, message.size(), file_) == message.size();
    if (ok && !message.empty() && !EndsLine(message.back())) ok = std::fputc('\r', file_) != EOF;
    ok = std::fflush(file_) == 0 && ok;
    lineOpen_ = !ok;
    if (!ok) std::clearerr(file_);
    return ok;
}

bool EndsInsideLine(const char* path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() <= 0) return false;
    in.seekg(-1, std::ios::end);
    char last = '\n';
    in.get(last);
    return !EndsLine(last);
}

}  // namespace segvane::core
