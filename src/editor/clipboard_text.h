#pragma once

#include <QString>
#include <string>
#include <vector>

namespace segvane::core {
class MessageView;
}

namespace segvane::editor {

// The selected text as the clipboard takes it: Unicode, lines joined by the platform's line break.
QString SelectionForClipboard(const core::MessageView& view);

// Text from the clipboard as lines of Windows-1252 bytes, split at every CR LF, LF or CR; a
// character without a byte becomes '?'. Always at least one (possibly empty) line.
std::vector<std::string> LinesFromClipboard(const QString& text);

}  // namespace segvane::editor
