#pragma once

#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "hl7/message_reader.h"

namespace segvane::core {

// The messages of files, in order, as MessageForSending makes them, read as they are asked for:
// memory holds the chunk being cut and the messages it completed, not the files.
class OutgoingMessageStream {
public:
    // "-" stands for standard input.
    OutgoingMessageStream(std::vector<std::string> files, bool asIs);
    ~OutgoingMessageStream();
    OutgoingMessageStream(const OutgoingMessageStream&) = delete;
    OutgoingMessageStream& operator=(const OutgoingMessageStream&) = delete;

    // The next message; nullopt at the end of the last file, or when a file cannot be opened or
    // read (Error then says which and why, and nothing more comes).
    std::optional<std::string> Next();
    const std::string& Error() const { return error_; }

private:
    // Reads on until a message is complete or the files end; false at an error.
    bool ReadMore();
    void CloseFile();

    std::vector<std::string> files_;
    std::size_t nextFile_ = 0;
    bool asIs_;
    std::FILE* stream_ = nullptr;
    MessageReader reader_;
    std::deque<std::string> ready_;
    std::string error_;
};

}  // namespace segvane::core
