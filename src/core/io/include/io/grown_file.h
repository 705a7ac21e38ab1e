#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "io/grow_point.h"
#include "text/text_change.h"

namespace segvane::core {

class MessageView;

// Takes in bytes that followed, in the file, the ones a load (or an earlier call) put into the
// view: the lines from point.openLine on are cut anew together with them, so the view's lines and
// encoding are exactly those a load of the whole longer file gives. point then stands after the
// new bytes. Returns what changed (nothing for no bytes). The undo history goes; the selection
// is kept, clamped to the text.
std::optional<TextChange> AppendGrownFile(MessageView& view, GrowPoint& point,
                                          std::string_view bytes);
// The same for up to count bytes that fill writes straight into the view's room for them: it
// returns how many it wrote, or nothing when it could not get them, which leaves the view's
// text as it was.
using FillGrowth = std::function<std::optional<std::size_t>(char* into, std::size_t count)>;
std::optional<TextChange> AppendGrownFile(MessageView& view, GrowPoint& point, std::size_t count,
                                          const FillGrowth& fill);

// Who a file is and how it stood: compared before every save and when the file system tells of
// a change, to see whether another program wrote to it.
struct DiskStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const DiskStamp&) const = default;
};

// The stamp of the file at path (links followed); nothing when there is no such regular file.
std::optional<DiskStamp> StampOf(const std::string& path);

// How the file at path stands against the view loaded from it, held as point, and its stamp then.
enum class DiskChange {
    Same,     // as it was
    Grew,     // the same file with bytes after the ones held, which are unchanged
    Changed,  // written otherwise (shrunk, rewritten, replaced by another file)
    Missing,  // no longer there
};
struct DiskState {
    DiskChange change = DiskChange::Same;
    std::optional<DiskStamp> stamp;   // the file's stamp now (for Grew: up to the bytes taken)
    std::optional<TextChange> taken;  // what taking in the growth changed in the view
};
// The bytes held are recognised by their last GrowPoint::kTailBytes: the file is taken as grown
// when it is the same file (device and inode), longer than the bytes held and holds those last
// bytes where the view's end was. With growInto, the view that point belongs to, the new bytes
// are read from the same open file straight into it (AppendGrownFile); a failed read counts as
// Changed.
DiskState CompareWithDisk(const std::string& path, const DiskStamp& held, GrowPoint& point,
                          MessageView* growInto = nullptr);

}  // namespace segvane::core
