#include "clipboard_text.h"

#include "core/message_view.h"
#include "core/windows1252.h"

namespace segvane::editor {

namespace {

#ifdef Q_OS_WIN
constexpr const char* kPlatformLineBreak = "\r\n";
#else
constexpr const char* kPlatformLineBreak = "\n";
#endif

}  // namespace

QString SelectionForClipboard(const core::MessageView& view) {
    return QString::fromStdString(core::Windows1252ToUtf8(view.SelectedText(kPlatformLineBreak)));
}

std::vector<std::string> LinesFromClipboard(const QString& text) {
    const std::string bytes = core::Utf8ToWindows1252(text.toStdString());
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char b = bytes[i];
        if (b == '\r' || b == '\n') {
            if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += b;
        }
    }
    return lines;
}

}  // namespace segvane::editor
