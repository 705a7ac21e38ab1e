#include "io/save_target.h"

namespace segvane::core {

void SaveTarget::Loaded(const std::string& path, LoadEnd outcome) {
    path_ = path;
    // An empty name stands for no file at all, so there is nothing Save could create.
    outcome_ = path.empty() ? LoadEnd::Unreadable : outcome;
    listing_ = false;
}

void SaveTarget::ListingShown() {
    listing_ = true;
}

void SaveTarget::Saved(const std::string& path) {
    path_ = path;
    outcome_ = LoadEnd::Complete;
    listing_ = false;
}

void SaveTarget::Detached() {
    *this = SaveTarget();
}

SaveAction SaveTarget::Next() const {
    switch (outcome_) {
        case LoadEnd::Unreadable:
            return SaveAction::RefuseUnread;
        case LoadEnd::Partial:
            return SaveAction::RefusePartial;
        case LoadEnd::Complete:
        case LoadEnd::Missing:
            break;
    }
    if (path_.empty()) return SaveAction::AskForName;
    return listing_ ? SaveAction::ConfirmListing : SaveAction::Write;
}

}  // namespace segvane::core
