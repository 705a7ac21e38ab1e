// Random edit sequences on MessageView (insert, delete, split, join, select, undo, redo, and
// reading the bytes as Windows-1252 or UTF-8) keep it equal to a plain list of lines that does
// every edit the slow, obvious way, cell columns included.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cell_columns.h"
#include "text/message_view.h"
#include "lines_model.h"

using namespace segvane::core;

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

void RequireSame(const MessageView& view, const LinesModel& model) {
    view.Check();
    Require(view.LineCount() == model.Count());
    for (Offset i = 0; i < model.Count(); ++i) {
        Require(view.Line(i) == model.now.lines[i]);
        Require(view.LineStart(i) == model.Start(i));
    }
    Require(view.TextEnd() == model.End());
    Require(view.Anchor() == model.now.anchor && view.Caret() == model.now.caret);
    Require(view.CanUndo() == !model.undo.empty() && view.CanRedo() == !model.redo.empty());
    Require(view.ColumnOfOffset(view.Caret()) == model.Column(model.now.caret));
    if (model.Count() > 0) {
        const Offset line = model.LineOf(model.now.caret);
        Require(view.OffsetOfColumn(line, model.Column(model.now.caret)) ==
                model.CharacterStart(model.now.caret));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // Checkpoints a few bytes apart, so that short lines reach them.
    CellColumns::SetSpacingForTesting(8);
    MessageView view;
    LinesModel model;
    for (int steps = 0; steps < 64 && input.remaining_bytes() > 0; ++steps) {
        const Offset end = model.End();
        Edit edit{static_cast<EditOp>(input.ConsumeIntegralInRange<int>(0, 10)), 0, 0, {}};
        switch (edit.op) {
            case EditOp::Append:
                edit.text = {input.ConsumeRandomLengthString(16)};
                break;
            case EditOp::Select:
            case EditOp::SetSelection:  // the program's may end inside a line break
                edit.a = input.ConsumeIntegralInRange<Offset>(-2, end + 2);
                edit.b = input.ConsumeIntegralInRange<Offset>(-2, end + 2);
                break;
            case EditOp::Type:
                edit.text = {input.ConsumeRandomLengthString(8)};
                break;
            case EditOp::Encoding:
                edit.a = input.ConsumeBool() ? 1 : 0;
                break;
            case EditOp::Replace:
                edit.text.resize(input.ConsumeIntegralInRange<std::size_t>(1, 4));
                for (std::string& line : edit.text) line = input.ConsumeRandomLengthString(6);
                break;
            default:
                break;
        }
        Require(DoOnBoth(view, model, edit));
        RequireSame(view, model);
    }
    return 0;
}
