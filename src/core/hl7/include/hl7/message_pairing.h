#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "error/result.h"
#include "hl7/hl7_path.h"

namespace segvane::core {

class Message;
struct Difference;

// Two messages to compare, one of them possibly missing.
struct MessagePair {
    // The pair's name: its number in pairing order, or the key both messages share.
    std::string label;
    const Message* left = nullptr;
    const Message* right = nullptr;
    // Where each message starts in its stream (0 for a side without one).
    std::uint64_t leftOffset = 0;
    std::uint64_t rightOffset = 0;
};

using PairSink = std::function<void(const MessagePair&)>;

// A stream to pair, and the name its errors give it (the file's path as the user named it).
struct NamedStream {
    std::FILE* file = nullptr;
    std::string name;
};

// Whether each side could be read to its end, and why not (an error of Operation::Read on the
// side's name).
struct PairingResult {
    Result<void> left;
    Result<void> right;
};

// Pairs the messages of two streams in order: the n-th of one with the n-th of the other, those
// beyond the shorter stream alone. Both streams are read together, a chunk at a time: memory is
// the two largest messages plus a few chunks.
PairingResult PairInOrder(const NamedStream& left, const NamedStream& right, const PairSink& sink);

// A message's key: the decoded values of the paths (first occurrence of each path's segment),
// joined by '^'; control bytes written as \Xhh\, as on one output line.
std::string MessageKey(const Message& message, const std::vector<Path>& keys);

// Pairs the messages of two streams by key: the n-th left message with a key pairs with the n-th
// right message with that key; pairs come in the left stream's order, then the right messages
// left over in theirs. `right` must be a file that can be read again at any offset: it is read
// once for an index of its messages' keys and places (memory grows with the number of messages,
// not their bytes), then each right message is read again as its pair comes.
PairingResult PairByKey(const NamedStream& left, const NamedStream& right,
                        const std::vector<Path>& keys, const PairSink& sink);

// Pairs by key when there are keys (PairByKey), else in order (PairInOrder).
PairingResult PairStreams(const NamedStream& left, const NamedStream& right,
                          const std::vector<Path>& keys, const PairSink& sink);

// PairStreams over two texts held in memory; their errors name no path.
PairingResult PairTexts(std::string_view left, std::string_view right,
                        const std::vector<Path>& keys, const PairSink& sink);

// A message on one side only: the path MSH, its MSH-10 as the value on its side.
Difference LoneMessage(const Message& message, bool onLeft);

}  // namespace segvane::core
