#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace segvane::core {

// Whether two segment names are the same; quicker than a call of memcmp for names of three.
inline bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.size() == 3) return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
    return a == b;
}

// One step of an alignment of two lists of segment names: a segment of both lists (left and right
// set), of the left list only (right unset) or of the right list only (left unset).
struct AlignedPair {
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t left = kNone;
    std::size_t right = kNone;

    bool operator==(const AlignedPair&) const = default;
};

// Aligns two lists of names by a longest common subsequence (Myers' O(ND) algorithm), so that a
// segment inserted or removed is one step on its side alone and the segments after it still pair.
// Steps come in the order of both lists; where segments of one side only stand together, the
// left ones come first. When the lists differ by more than kMaxEdits names, the part after the
// common start and end is paired in order instead (name by name while the names agree): the work
// and memory stay bounded for any input.
std::vector<AlignedPair> AlignNames(const std::vector<std::string_view>& left,
                                    const std::vector<std::string_view>& right);
// The same into `steps`, whose room is reused.
void AlignNames(const std::vector<std::string_view>& left,
                const std::vector<std::string_view>& right, std::vector<AlignedPair>& steps);

inline constexpr std::size_t kMaxEdits = 1024;

}  // namespace segvane::core
