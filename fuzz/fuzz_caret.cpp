// Caret report, field selection and component selection on any lines and any recorded caret.
// Invariants: nothing reads outside a line (the sanitizers watch), a huge or negative recorded
// caret returns at once, a selection made from a consistent report stays on the caret's line
// (at most one offset into its break), the component lies inside the field, and the designation
// written with a component equals the caret report made right after it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "form/caret.h"
#include "text/message_view.h"

using namespace segvane::core;

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const auto anchor = input.ConsumeIntegral<Offset>();
    const auto caret = input.ConsumeIntegral<Offset>();
    const auto row = input.ConsumeIntegral<Offset>();
    const auto col = input.ConsumeIntegral<Offset>();
    const auto pos = input.ConsumeIntegral<Offset>();
    const std::string version = input.ConsumeBool() ? "2.3" : "";

    MessageView view;
    const std::string text = input.ConsumeRemainingBytesAsString();
    std::string::size_type from = 0;
    while (from <= text.size() && !text.empty()) {
        const auto cut = text.find('\n', from);
        const auto end = cut == std::string::npos ? text.size() : cut;
        view.AppendLine(text.substr(from, end - from));
        from = end + 1;
    }

    // Arbitrary recorded carets: only totality is checked.
    (void)SelectField(view, row, col, pos);
    (void)SelectComponent(view, row, col, pos, version);

    // A consistent report, taken from a real selection.
    view.Select(anchor, caret);
    const CaretReport report = MakeCaretReport(view, version);
    Require(report.row >= 1 && report.row <= std::max<Offset>(1, view.LineCount()));
    Require(report.position == view.SelStart() + 1 - 2 * (report.row - 1));

    const Offset lineStart = view.LineStart(report.row - 1);
    const Offset lineEnd = lineStart + view.LineLength(report.row - 1) + 1;  // one into the break
    if (report.col < 1) return 0;  // a selection ending on a later line: no field to select
    const FieldSelection field = SelectField(view, report.row, report.col, report.position);
    const ComponentSelection component =
        SelectComponent(view, report.row, report.col, report.position, version);
    Require(field.selLength >= 0 && component.selLength >= 0);
    Require(field.selStart >= lineStart && field.selStart + field.selLength <= lineEnd);
    Require(component.selStart >= field.selStart);
    Require(component.selStart + component.selLength <= field.selStart + field.selLength);

    view.SetSelStart(component.selStart);
    view.SetSelLength(component.selLength);
    const CaretReport after = MakeCaretReport(view, version);
    Require(after.field == component.field && after.key == component.key);
    return 0;
}
