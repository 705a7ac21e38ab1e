#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "text/types.h"

namespace segvane::core {

// One edit: at offset `at`, the text `removed` was replaced by `inserted` (both as lines: n
// elements hold n - 1 line breaks), with the selection before and after.
struct EditStep {
    Offset at = 0;
    std::vector<std::string> removed;
    std::vector<std::string> inserted;
    Offset anchorBefore = 0, caretBefore = 0;
    Offset anchorAfter = 0, caretAfter = 0;
    bool viewWasEmpty = false;  // the step made line 0 of a view without lines
    bool typing = false;        // one typed character, or a run of them joined into this step
    // A step of many replacements inside lines instead (replace all): where each stands in the
    // text before the step, and the bytes taken out and put in, back to back.
    struct Patch {
        Offset at = 0;
        Offset removed = 0;
        Offset inserted = 0;
    };
    std::vector<Patch> patches;
    std::string patchRemoved, patchInserted;
};

// The steps that Undo walks back and Redo forward again, and the point where the text was last
// saved.
class UndoHistory {
public:
    // Forgets every step. The text was changed in a way no step takes back, so the saved point
    // can no longer be reached.
    void Clear() {
        steps_.clear();
        done_ = 0;
        saved_.reset();
    }
    void MarkSaved() { saved_ = done_; }
    bool AtSaved() const { return saved_ == done_; }
    // A new step; the steps that were undone can no longer be redone. A typed character that
    // follows the last step's typing, with the caret still where that left it, joins that step, so
    // that Undo takes back a run of typing at once, as editors do.
    void Push(EditStep step) {
        if (ContinuesTyping(step)) {
            EditStep& last = steps_.back();
            last.inserted.front() += step.inserted.front();
            last.anchorAfter = step.anchorAfter;
            last.caretAfter = step.caretAfter;
            return;
        }
        if (saved_ > done_) saved_.reset();  // the saved text lay among the steps dropped here
        steps_.resize(done_);
        steps_.push_back(std::move(step));
        ++done_;
    }
    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    const EditStep& StepToUndo() { return steps_[--done_]; }
    const EditStep& StepToRedo() { return steps_[done_++]; }
    bool Valid() const { return done_ <= steps_.size() && saved_.value_or(0) <= steps_.size(); }

private:
    bool ContinuesTyping(const EditStep& step) const {
        // Typing on from the saved point starts a step of its own, so that Undo can return there.
        if (!step.typing || CanRedo() || !CanUndo() || AtSaved()) return false;
        const EditStep& last = steps_.back();
        const bool nothingRemoved = step.removed.size() == 1 && step.removed.front().empty();
        return last.typing && nothingRemoved && step.anchorBefore == step.caretBefore &&
               step.caretBefore == last.caretAfter;
    }

    std::vector<EditStep> steps_;
    std::size_t done_ = 0;  // steps_[0, done_) are applied
    // The value done_ had when the text was saved; none when no undo or redo can return there.
    std::optional<std::size_t> saved_ = 0;
};

}  // namespace segvane::core
