/*
 * Checks what SaveTarget says a save should do after a run of events. Each case builds a fresh
 * target and replays its steps: loads with their outcome, shown listings, saves and detaching. It
 * then compares Next() and Path() with the expected pair. The cases show that only the latest load
 * decides. A listing on top of a whole load asks for confirmation, while one after a partial load
 * still refuses. A later save or load returns the target to Write.
 */
#include "io/save_target.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace segvane::core {
namespace {

// What Save does after a series of loads, listings and saves.
TEST(SaveTarget, FollowsLoadsListingsAndSaves) {
    using Step = std::function<void(SaveTarget&)>;
    // Each helper wraps one SaveTarget call in a Step, so that a case can list loads, listings and
    // saves in any order. The path is captured as a pointer to a string literal, which outlives
    // every case.
    const auto load = [](const char* path, LoadEnd outcome) {
        return Step([=](SaveTarget& t) { t.Loaded(path, outcome); });
    };
    const Step listing = [](SaveTarget& t) { t.ListingShown(); };
    const auto saved = [](const char* path) { return Step([=](SaveTarget& t) { t.Saved(path); }); };
    // Path is the expected Path() after the steps, and it stays empty whenever no file name is
    // known. A load that names no file, even one reported Missing, is refused instead of written
    // to an empty path.
    const struct {
        const char* name;
        std::vector<Step> steps;
        SaveAction action;
        std::string path;
    } cases[] = {
        {"NothingLoaded", {}, SaveAction::AskForName, ""},
        {"ReadWhole", {load("a.hl7", LoadEnd::Complete)}, SaveAction::Write, "a.hl7"},
        {"NoSuchFile", {load("new.hl7", LoadEnd::Missing)}, SaveAction::Write, "new.hl7"},
        {"Unreadable", {load("a.hl7", LoadEnd::Unreadable)}, SaveAction::RefuseUnread, "a.hl7"},
        {"ReadInPart", {load("a.hl7", LoadEnd::Partial)}, SaveAction::RefusePartial, "a.hl7"},
        {"EmptyName", {load("", LoadEnd::Missing)}, SaveAction::RefuseUnread, ""},
        {"GoodLoadAfterAFailedOne",
         {load("a.hl7", LoadEnd::Partial), load("b.hl7", LoadEnd::Complete)},
         SaveAction::Write,
         "b.hl7"},
        {"FailedLoadAfterAGoodOne",
         {load("a.hl7", LoadEnd::Complete), load("b.hl7", LoadEnd::Unreadable)},
         SaveAction::RefuseUnread,
         "b.hl7"},
        {"Listing",
         {load("a.hl7", LoadEnd::Complete), listing},
         SaveAction::ConfirmListing,
         "a.hl7"},
        {"ListingWithoutFile", {listing}, SaveAction::AskForName, ""},
        {"ListingAfterAPartialLoad",
         {load("a.hl7", LoadEnd::Partial), listing},
         SaveAction::RefusePartial,
         "a.hl7"},
        {"ListingSaved",
         {load("a.hl7", LoadEnd::Complete), listing, saved("a.hl7")},
         SaveAction::Write,
         "a.hl7"},
        {"LoadAfterListing",
         {listing, load("a.hl7", LoadEnd::Complete)},
         SaveAction::Write,
         "a.hl7"},
        {"SavedUnderANewName", {saved("named.hl7")}, SaveAction::Write, "named.hl7"},
        {"DetachedFromItsFile",
         {load("a.hl7", LoadEnd::Partial), listing, [](SaveTarget& t) { t.Detached(); }},
         SaveAction::AskForName,
         ""},
    };
    // A new SaveTarget per case keeps one case's steps from reaching the next, and SCOPED_TRACE
    // tags any failure with the case name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveTarget target;
        for (const Step& step : c.steps) step(target);
        EXPECT_EQ(target.Next(), c.action);
        EXPECT_EQ(target.Path(), c.path);
    }
}

}  // namespace
}  // namespace segvane::core
