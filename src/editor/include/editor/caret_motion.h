#pragma once

#include "text/types.h"
#include "editor/key_commands.h"

namespace segvane::core {
class MessageView;
}

namespace segvane::editor {

// Where the caret goes for a motion key. Left and Right step over a whole character, and without
// extend collapse a selection to its start or end, as editors do; Up, Down and the page keys keep
// the wanted cell column (stickyColumn) on lines long enough for it. The result never lies inside
// a line break or a character.
core::Offset MotionTarget(const core::MessageView& view, Motion motion, bool extend,
                          core::Offset pageLines, core::Offset stickyColumn);

// The caret's cell column within its line.
core::Offset CaretColumn(const core::MessageView& view);

}  // namespace segvane::editor
