#pragma once

#include <cstddef>
#include <vector>

#include "io/encoding_detector.h"
#include "io/grow_point.h"
#include "io/line_cutter.h"
#include "text/message_view.h"

namespace segvane::core {

// Cuts the bytes of a file as they arrive after a view's text into its lines (LineCutter) and
// tells the encoding detector of them; only bytes not yet in a line are carried on. Loading starts
// it on an empty view; a file that grew goes on from where the load stopped (its GrowPoint).
class LineFeeder {
public:
    explicit LineFeeder(MessageView& view) : view_(view) {}
    // Goes on from point: the lines that the bytes to come may still change are cut anew.
    LineFeeder(MessageView& view, const GrowPoint& point);

    // Where the next bytes of the file go: room for count of them after the pending ones.
    char* Space(std::size_t count) {
        return view_.SpaceAfterText(static_cast<Offset>(cutter_.End()),
                                    static_cast<Offset>(count)) +
               cutter_.End();
    }
    // Takes the count bytes written at Space().
    void Take(std::size_t count);
    // The end of the file, or of the bytes read before a read error: the rest is the last line.
    // Returns where the view now stands, to go on from when the file grows.
    GrowPoint Finish();

private:
    // Notes the length of each line the cutter completes.
    struct Collector {
        std::vector<Offset>& lengths;
        void operator()(std::size_t, std::size_t length) const {
            lengths.push_back(static_cast<Offset>(length));
        }
    };

    MessageView& view_;
    LineCutter cutter_;
    EncodingDetector detector_;
    std::vector<Offset> lengths_;
    std::uint64_t bytes_ = 0;  // file bytes taken, from the file's start
    std::string tail_;         // the last GrowPoint::kTailBytes of them
};

}  // namespace segvane::core
