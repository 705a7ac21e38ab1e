/*
 * Tests building and reading HL7 acknowledgements. ReadHeaderFields takes the MSH of an incoming
 * message. BuildAck answers with a header whose sender and receiver are swapped, plus an MSA with
 * the code, the incoming control id and escaped text. AnswerFrame offers the message to a keep
 * callback before choosing the code. ReadAckFields and ReadControlId read fields back unescaped. A
 * fixed AckStamp makes built answers comparable byte for byte.
 */
#include "mllp/mllp_ack.h"

#include <gtest/gtest.h>

#include <string>

namespace segvane::core {
namespace {

// Fixed values that land in MSH-7 and MSH-10 of every answer built here.
const AckStamp kStamp{"20240229130509+0000", "20240229130509000042"};

// ACK^A01 keeps only the trigger event of ADT^A01^ADT_A01. In the second case the answer uses the
// message's own separators: '#' for fields, '$' for components and '@' for escapes. So '#', '$',
// '@' and CR in the text become @F@, @S@, @E@ and @X0D@.
TEST(MllpAckTest, AnswerSwapsSenderAndReceiverAndCopiesTheRest) {
    struct Case {
        const char* name;
        std::string incoming;
        AckCode code;
        std::string text;
        std::string want;
    };
    // A byte-order mark, file and batch headers and the start byte before MSH are passed over, and
    // LF ends segments. With MSH cut short or absent, the answer falls back to the standard
    // separators with empty fields and a bare ACK type.
    const std::vector<Case> cases = {
        {"standard delimiters",
         "MSH|^~\\&|SAPP|SFAC|RAPP|RFAC|20240101||ADT^A01^ADT_A01|MSG00001|P|2.5.1\rPID|1\r",
         AckCode::Accept, "",
         "MSH|^~\\&|RAPP|RFAC|SAPP|SFAC|20240229130509+0000||ACK^A01|20240229130509000042|P|2.5.1\r"
         "MSA|AA|MSG00001\r"},
        {"own delimiters, escaped text", "MSH#$*@%#A$1#B#C#D#x##ORU$R01#ID9#T#2.3\rOBX#1\r",
         AckCode::Error, "a#b$c@\rd",
         "MSH#$*@%#C#D#A$1#B#20240229130509+0000##ACK$R01#20240229130509000042#T#2.3\r"
         "MSA#AE#ID9#a@F@b@S@c@E@@X0D@d\r"},
        {"framing and batch headers before MSH, LF segments",
         "\xEF\xBB\xBF"
         "FHS|^~\\&\nBHS|^~\\&\n\vMSH|^~\\&|S||R||||ADT|7\nPID\n",
         AckCode::Accept, "",
         "MSH|^~\\&|R||S||20240229130509+0000||ACK|20240229130509000042||\rMSA|AA|7\r"},
        {"short MSH", "MSH|^~", AckCode::Accept, "",
         "MSH|^~\\&|||||20240229130509+0000||ACK|20240229130509000042||\rMSA|AA|\r"},
        {"no MSH", "PID|1\rMSA|AA\r", AckCode::Reject, "no MSH",
         "MSH|^~\\&|||||20240229130509+0000||ACK|20240229130509000042||\rMSA|AR||no MSH\r"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildAck(ReadHeaderFields(c.incoming), c.code, c.text, kStamp), c.want) << c.name;
    }
}

TEST(MllpAckTest, FrameIsKeptBeforeItIsAcceptedAndRejectedWithoutHeader) {
    std::vector<std::string> kept;
    bool keepWorks = true;
    // Records each message it is offered and returns keepWorks, so the test can make storing fail
    // and see whether keep was reached.
    const auto keep = [&](std::string_view message) {
        kept.emplace_back(message);
        return keepWorks;
    };
    const std::string message = "MSH|^~\\&|A||B||||ORU^R01|C1|P|2.4\rOBX|1\r";
    FrameAnswer answer = AnswerFrame(message, keep, kStamp);
    EXPECT_EQ(answer.code, AckCode::Accept);
    EXPECT_EQ(answer.header.controlId, "C1");
    EXPECT_EQ(answer.header.messageType, "ORU^R01");
    EXPECT_EQ(kept, std::vector<std::string>{message});
    EXPECT_EQ(ReadAckFields(answer.ack).code, "AA");

    // Storing fails: the message is still offered, and the answer turns into AE with a fixed text.
    keepWorks = false;
    answer = AnswerFrame(message, keep, kStamp);
    EXPECT_EQ(answer.code, AckCode::Error);
    EXPECT_EQ(ReadAckFields(answer.ack).code, "AE");
    EXPECT_EQ(ReadAckFields(answer.ack).text, "the message could not be stored");

    // Text without an MSH is rejected with AR before keep is called, which the count staying at 2
    // shows.
    answer = AnswerFrame("garbage\rPID|1\r", keep, kStamp);
    EXPECT_EQ(answer.code, AckCode::Reject);
    EXPECT_FALSE(answer.header.found);
    EXPECT_EQ(kept.size(), 2u);  // not offered
    EXPECT_EQ(ReadAckFields(answer.ack).code, "AR");
}

// The first MSA decides, so the later MSA#AA#Y is ignored. Escapes are undone with the MSH's
// separators, or with the standard ones when there is no MSH. Without an MSA the fields stay
// default.
TEST(MllpAckTest, AckFieldsAreReadUnescapedFromAnyAnswer) {
    struct Case {
        std::string answer;
        AckFields want;
    };
    const AckFields none;
    for (const Case& c : {
             Case{"MSH|^~\\&|||||||ACK|1\rMSA|CA|X|all \\T\\ well\r", {"CA", "X", "all & well"}},
             Case{"MSH#$*@%#######ACK\rMSA#AE#X@F@1#bad@F@field\rMSA#AA#Y\r",
                  {"AE", "X#1", "bad#field"}},
             Case{"MSA|AR|X\r", {"AR", "X", ""}},
             Case{"MSH|^~\\&|||||||ACK|1\r", none},
             Case{"", none},
         }) {
        const AckFields got = ReadAckFields(c.answer);
        EXPECT_EQ(got.code, c.want.code) << c.answer;
        EXPECT_EQ(got.controlId, c.want.controlId) << c.answer;
        EXPECT_EQ(got.text, c.want.text) << c.answer;
    }
}

// Batch headers before the first MSH are passed over, and text without an MSH gives an empty id.
TEST(MllpAckTest, ControlIdIsReadUnescapedFromTheFirstHeader) {
    EXPECT_EQ(ReadControlId("BHS|^~\\&\rMSH|^~\\&|||||||ADT|A\\F\\1\rPID|1\r"), "A|1");
    EXPECT_EQ(ReadControlId("MSH#$*@%#######ADT#B@S@2\r"), "B$2");
    EXPECT_EQ(ReadControlId("PID|1\r"), "");
}

TEST(MllpAckTest, StampIsUtcTimeAndASerialOfTwentyCharacters) {
    using namespace std::chrono;
    // The 999 ms are dropped, because the timestamp is whole UTC seconds with +0000. The control
    // id is those seconds followed by the serial's last six digits, so 1000042 gives 000042 and 20
    // characters in all.
    const auto when = sys_days{year{2024} / February / 29} + 13h + 5min + 9s + 999ms;
    const AckStamp stamp = MakeAckStamp(when, 1000042);
    EXPECT_EQ(stamp.timestamp, "20240229130509+0000");
    EXPECT_EQ(stamp.controlId, "20240229130509000042");
    // Successive calls must differ, so the serial advances between them.
    EXPECT_NE(NextAckStamp().controlId, NextAckStamp().controlId);
}

}  // namespace
}  // namespace segvane::core
