// The one conversion between view offsets and the bytes of the file: a line break takes two
// offsets and no byte.
#include <algorithm>

#include "message_view_impl.h"

namespace segvane::core {

Offset MessageView::LineByteStart(Offset i) const {
    return impl_->buffer.Start(std::clamp<Offset>(i, 0, LineCount()));
}

Offset MessageView::ByteOfOffset(Offset x) const {
    if (LineCount() == 0) return 0;
    x = impl_->Clamp(x);
    const Offset line = impl_->LineOf(x);
    return impl_->buffer.Start(line) +
           std::min(x - impl_->OffsetOfLine(line), impl_->buffer.Length(line));
}

Offset MessageView::OffsetOfByte(Offset b) const {
    b = std::clamp<Offset>(b, 0, impl_->buffer.Start(LineCount()));
    const Offset line = impl_->buffer.LineOfByte(b);
    return impl_->OffsetOfLine(line) + (b - impl_->buffer.Start(line));
}

}  // namespace segvane::core
