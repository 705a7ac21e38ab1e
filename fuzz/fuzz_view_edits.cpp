// Random edit sequences on MessageView (insert, delete, split, join, select, undo, redo) keep it
// equal to a plain list of lines that does every edit the slow, obvious way.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/message_view.h"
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    MessageView view;
    LinesModel model;
    for (int steps = 0; steps < 64 && input.remaining_bytes() > 0; ++steps) {
        const Offset end = model.End();
        switch (input.ConsumeIntegralInRange<int>(0, 9)) {
            case 0: {
                const std::string line = input.ConsumeRandomLengthString(16);
                view.AppendLine(line);
                model.now.lines.push_back(line);
                model.now.anchor = model.now.caret = model.End();
                model.undo.clear();
                model.redo.clear();
                break;
            }
            case 1: {
                const auto anchor = input.ConsumeIntegralInRange<Offset>(-2, end + 2);
                const auto caret = input.ConsumeIntegralInRange<Offset>(-2, end + 2);
                view.Select(anchor, caret);
                model.now.anchor = model.Back(anchor);
                model.now.caret = model.Back(caret);
                break;
            }
            case 2: {  // a selection set by the program, possibly ending inside a line break
                const auto start = input.ConsumeIntegralInRange<Offset>(-2, end + 2);
                const auto length = input.ConsumeIntegralInRange<Offset>(-2, end + 2);
                view.SetSelStart(start);
                view.SetSelLength(length);
                model.now.anchor = model.Clamp(start);
                model.now.caret = model.Clamp(model.now.anchor + std::max<Offset>(length, 0));
                break;
            }
            case 3: {
                const std::string text = input.ConsumeRandomLengthString(8);
                view.InsertText(text);
                model.ReplaceSelection({text});
                break;
            }
            case 4: {
                std::vector<std::string> lines(input.ConsumeIntegralInRange<int>(1, 4));
                for (std::string& line : lines) line = input.ConsumeRandomLengthString(6);
                view.ReplaceSelection(lines);
                model.ReplaceSelection(lines);
                break;
            }
            case 5:
                view.SplitLine();
                model.ReplaceSelection({"", ""});
                break;
            case 6:
                view.DeleteBackward();
                model.DeleteBackward();
                break;
            case 7:
                view.DeleteForward();
                model.DeleteForward();
                break;
            case 8:
                Require(view.Undo() == !model.undo.empty());
                model.Undo();
                break;
            case 9:
                Require(view.Redo() == !model.redo.empty());
                model.Redo();
                break;
        }
        RequireSame(view, model);
    }
    return 0;
}
