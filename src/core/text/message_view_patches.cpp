#include <algorithm>

#include "message_view_impl.h"
#include "text/message_view.h"

namespace segvane::core {

namespace {

using StepPatch = EditStep::Patch;

// Where offset x stands once the patches are made: moved by the change in length of every patch
// before it; an offset inside a replaced range goes to the start of its replacement.
Offset MovedThrough(Offset x, const std::vector<StepPatch>& patches) {
    Offset delta = 0;
    for (const StepPatch& p : patches) {
        if (p.at >= x) break;
        if (x < p.at + p.removed) return p.at + delta;
        delta += p.inserted - p.removed;
    }
    return x + delta;
}

}  // namespace

Offset MessageView::Impl::LineAtOrAfter(Offset line, Offset x) const {
    // Patches are mostly close together: a few lines are walked before a search is worth it.
    for (int walked = 0; walked < 8; ++walked, ++line) {
        if (line + 1 >= Lines() || OffsetOfLine(line + 1) > x) return line;
    }
    return LineOf(x);
}

void MessageView::Impl::ApplyPatches(const std::vector<StepPatch>& patches, bool undo,
                                     std::string_view texts) {
    // Front to back: the text before a patch is already as it stands after the step (undoing:
    // before it), so a patch moves by the change in length of those before it only when made.
    Offset delta = 0;
    Offset line = 0;
    std::size_t next = 0;
    Offset firstLine = -1;
    Offset lengthChange = 0;  // of the step made forwards
    for (const StepPatch& p : patches) {
        const Offset out = undo ? p.inserted : p.removed;
        const Offset in = undo ? p.removed : p.inserted;
        const Offset at = p.at + delta;
        line = LineAtOrAfter(line, at);
        buffer.ReplaceInLine(line, at - OffsetOfLine(line), out,
                             texts.substr(next, static_cast<std::size_t>(in)));
        cells.Replaced(line, at - OffsetOfLine(line), line, line);
        next += static_cast<std::size_t>(in);
        if (!undo) delta += in - out;
        if (firstLine < 0) firstLine = line;
        lengthChange += p.inserted - p.removed;
    }
    if (patches.empty()) return;
    // The patches span from the first one's start to the last one's end; that span before the
    // step grows by the step's change of length.
    const Offset spanBefore = patches.back().at + patches.back().removed - patches.front().at;
    const Offset spanAfter = spanBefore + lengthChange;
    change = {.firstLine = firstLine,
              .linesRemoved = line - firstLine + 1,
              .linesAdded = line - firstLine + 1,
              .from = patches.front().at,
              .removed = undo ? spanAfter : spanBefore,
              .inserted = undo ? spanBefore : spanAfter};
}

std::optional<TextChange> MessageView::ReplaceWithinLines(std::span<const Patch> patches,
                                                          std::string_view texts) {
    Impl& d = *impl_;
    if (texts.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    EditStep step;
    step.patches.reserve(patches.size());
    Offset previousEnd = 0;
    Offset line = 0;
    Offset textBytes = 0;
    for (const Patch& p : patches) {
        if (p.from < previousEnd || p.to < p.from || p.inserted < 0) return std::nullopt;
        line = d.LineAtOrAfter(line, p.from);
        if (line >= d.Lines() || p.to > d.TerminatorStart(line)) return std::nullopt;
        step.patches.push_back({p.from, p.to - p.from, p.inserted});
        previousEnd = p.to;
        textBytes += p.inserted;
    }
    if (textBytes != static_cast<Offset>(texts.size()) || patches.empty()) return std::nullopt;

    line = 0;
    for (const StepPatch& p : step.patches) {
        line = d.LineAtOrAfter(line, p.at);
        const Offset col = p.at - d.OffsetOfLine(line);
        step.patchRemoved.append(d.buffer.Part(line, col, p.removed));
    }
    step.patchInserted.assign(texts);
    step.anchorBefore = d.anchor;
    step.caretBefore = d.caret;
    d.ApplyPatches(step.patches, false, step.patchInserted);
    d.anchor = step.anchorAfter = MovedThrough(step.anchorBefore, step.patches);
    d.caret = step.caretAfter = MovedThrough(step.caretBefore, step.patches);
    d.history.Push(std::move(step));
    return d.change;
}

}  // namespace segvane::core
