/*
 * Finds character boundaries and display columns for the view's encoding. Windows1252 takes one
 * byte per character, so there a byte column is the answer. Other encodings copy a small window of
 * line bytes with CopyPart, which moves nothing, and decode only that window. Columns in those
 * encodings go through the cells checkpoints, which are cleared whenever the encoding changes.
 */
#include <algorithm>
#include <array>

#include "text/message_view.h"
#include "message_view_impl.h"

namespace segvane::core {

namespace {

// A character is at most four bytes: the start of the one holding a byte lies at most three
// before it, and telling its length reads at most three after its start.
constexpr Offset kBefore = 3;
constexpr Offset kLongest = 4;

}  // namespace

Offset MessageView::Impl::CharacterStartInLine(Offset i, Offset col) const {
    if (encoding == TextEncoding::Windows1252) return col;
    // The window runs from three bytes before col up to col + 4, cut to the line. For col 1 in a
    // 10-byte line it covers bytes 0..5, col - from is 1, and the start that is found gets shifted
    // back by from.
    const Offset from = std::max<Offset>(0, col - kBefore);
    const Offset to = std::min(buffer.Length(i), col + kLongest);
    std::array<char, kBefore + kLongest> window;
    buffer.CopyPart(i, from, to - from, window.data());
    const std::string_view text(window.data(), static_cast<std::size_t>(to - from));
    return from + static_cast<Offset>(
                      CharacterStartIn(text, static_cast<std::size_t>(col - from), encoding));
}

Character MessageView::Impl::CharacterInLine(Offset i, Offset col) const {
    // Decodes from at most four bytes, fewer near the line's end.
    const Offset to = std::min(buffer.Length(i), col + kLongest);
    std::array<char, kLongest> window;
    buffer.CopyPart(i, col, to - col, window.data());
    return CharacterAt(std::string_view(window.data(), static_cast<std::size_t>(to - col)), 0,
                       encoding);
}

bool MessageView::Impl::IsOneCharacter(std::string_view bytes) const {
    // Empty bytes are never one character; otherwise the first character must use all of them.
    return !bytes.empty() &&
           CharacterAt(bytes, 0, encoding).length == static_cast<std::uint8_t>(bytes.size());
}

TextEncoding MessageView::Encoding() const {
    return impl_->encoding;
}

void MessageView::SetEncoding(TextEncoding encoding) {
    if (encoding == impl_->encoding) return;
    impl_->encoding = encoding;
    impl_->cells.Clear();
    // Selection ends move onto character starts under the new encoding.
    impl_->anchor = CharacterStart(impl_->anchor);
    impl_->caret = CharacterStart(impl_->caret);
}

Offset MessageView::CharacterStart(Offset x) const {
    return impl_->CharacterStartAt(impl_->OutOfBreak(x));
}

Offset MessageView::NextCharacter(Offset x) const {
    if (LineCount() == 0) return 0;
    x = CharacterStart(x);
    const Offset line = impl_->LineOf(x);
    // At a line's end x stays, so a line break is never stepped over here.
    if (x == impl_->EndOfLine(line)) return x;
    return x + impl_->CharacterInLine(line, x - impl_->OffsetOfLine(line)).length;
}

Offset MessageView::PreviousCharacter(Offset x) const {
    if (LineCount() == 0) return 0;
    x = impl_->OutOfBreak(x);
    const Offset line = impl_->LineOf(x);
    const Offset start = impl_->OffsetOfLine(line);
    // At a line's start x stays, so this never crosses into the line above.
    if (x == start) return x;
    return start + impl_->CharacterStartInLine(line, x - start - 1);
}

Offset MessageView::ColumnOfOffset(Offset x) const {
    if (LineCount() == 0) return 0;
    x = CharacterStart(x);
    const Offset line = impl_->LineOf(x);
    const Offset col = x - impl_->OffsetOfLine(line);
    if (impl_->encoding == TextEncoding::Windows1252) return col;
    return impl_->cells.CellOf(impl_->buffer, line, col);
}

Offset MessageView::OffsetOfColumn(Offset i, Offset column) const {
    if (LineCount() == 0) return 0;
    i = std::clamp<Offset>(i, 0, LineCount() - 1);
    column = std::max<Offset>(column, 0);
    const Offset start = impl_->OffsetOfLine(i);
    if (impl_->encoding == TextEncoding::Windows1252) {
        // A column past the line's end gives the end of the line.
        return start + std::min(column, impl_->buffer.Length(i));
    }
    return start + impl_->cells.PlaceOfCell(impl_->buffer, i, column).byte;
}

}  // namespace segvane::core
