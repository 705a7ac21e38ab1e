#pragma once

#include <string>

namespace segvane::core {

// How a load of a file ended, as far as saving goes.
enum class LoadEnd {
    Complete,    // the whole file was read
    Missing,     // there was no such file: saving creates it
    Unreadable,  // it could not be opened or read at all
    Partial,     // reading stopped part way: the view holds only the start of the file
};

// What File > Save does next.
enum class SaveAction {
    Write,           // write to Path()
    ConfirmListing,  // the code listing replaced the text: ask before writing it over Path()
    AskForName,      // no file yet: ask where to save
    RefuseUnread,    // the last load could not read Path(): nothing may be written over it
    RefusePartial,   // the last load read only part of Path(): writing would cut it short
};

// The file Save writes to. It follows the loads (a file read whole, or one that did not exist,
// becomes the target; one that could not be read whole is never written over with what was read),
// the code listing (written over the file only when the user agrees) and the saves.
class SaveTarget {
public:
    void Loaded(const std::string& path, LoadEnd outcome);
    void ListingShown();
    void Saved(const std::string& path);
    // The text now belongs to no file (a message received over the network, say).
    void Detached();

    SaveAction Next() const;
    // The file of the last load or save; empty before any.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    LoadEnd outcome_ = LoadEnd::Complete;
    bool listing_ = false;
};

}  // namespace segvane::core
