#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "hl7/hl7_segment.h"

namespace segvane::core {

// MSA-1 of an answer: the message was taken (AA), could not be kept (AE), or is no message (AR).
enum class AckCode { Accept, Error, Reject };
std::string_view AckCodeName(AckCode code);

// The header fields of a received message that its answer and a log line need, as written.
// found is false when the bytes hold no MSH segment.
struct HeaderFields {
    bool found = false;
    Delimiters delimiters;
    std::string sendingApplication;    // MSH-3
    std::string sendingFacility;       // MSH-4
    std::string receivingApplication;  // MSH-5
    std::string receivingFacility;     // MSH-6
    std::string messageType;           // MSH-9
    std::string triggerEvent;          // MSH-9.2
    std::string controlId;             // MSH-10
    std::string processingId;          // MSH-11
    std::string versionId;             // MSH-12
};

// The fields of the first MSH segment in the bytes (lines before it, such as batch headers, are
// passed over).
HeaderFields ReadHeaderFields(std::string_view bytes);

// MSH-10 of the first MSH segment in the bytes, unescaped; empty when there is none.
std::string ReadControlId(std::string_view bytes);

// When an answer is made and the control id it gets: the time as an HL7 time stamp
// (YYYYMMDDHHMMSS+0000, UTC) and an id of at most 20 characters unique within the process.
struct AckStamp {
    std::string timestamp;
    std::string controlId;
};
AckStamp MakeAckStamp(std::chrono::system_clock::time_point when, std::uint64_t serial);
// Now, with the process's next serial number.
AckStamp NextAckStamp();

// The acknowledgement of a message: MSH with the sender and receiver swapped, the stamp's time
// and id, ACK with the incoming trigger event, MSH-11 and MSH-12 copied; then MSA with the code,
// the incoming MSH-10 and the text (escaped; none when empty). Written with the incoming
// message's delimiters, segments ended by CR. Without an incoming MSH the header holds only
// the standard delimiters, the stamp and ACK.
std::string BuildAck(const HeaderFields& incoming, AckCode code, std::string_view text,
                     const AckStamp& stamp);

// What a listener makes of one received frame.
struct FrameAnswer {
    AckCode code = AckCode::Reject;
    HeaderFields header;
    std::string ack;
};
// Rejects a frame without MSH segment; otherwise hands the message to keep, which says whether
// it was kept, and accepts it when it was. keep is not called for a rejected frame.
FrameAnswer AnswerFrame(std::string_view message, const std::function<bool(std::string_view)>& keep,
                        const AckStamp& stamp);
// The same for a frame whose header was read already and whose message was kept, or not, since.
FrameAnswer AnswerFrame(HeaderFields header, bool kept, const AckStamp& stamp);

// The AR for a frame over the listener's limit of maxBytes, from the frame's first bytes.
FrameAnswer AnswerOversizeFrame(std::string_view frameStart, std::uint64_t maxBytes,
                                const AckStamp& stamp);

// MSA-1, MSA-2 and MSA-3 of an answer, unescaped; empty when it has no MSA segment.
struct AckFields {
    std::string code;
    std::string controlId;  // MSH-10 of the message answered
    std::string text;
};
AckFields ReadAckFields(std::string_view answer);

}  // namespace segvane::core
