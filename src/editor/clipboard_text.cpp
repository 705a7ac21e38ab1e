/*
 * Moves a selection to and from the clipboard in two forms. One is text decoded for other programs
 * with the platform's line break. The other is the exact bytes under a private type, behind a
 * header that names the encoding and terminator. Pasting takes the bytes only where both match,
 * and otherwise encodes the text again.
 */
#include "editor/clipboard_text.h"

#include <QMimeData>
#include <QString>

#include "text/line_ends.h"
#include "text/message_view.h"

namespace segvane::editor {

namespace {

#ifdef Q_OS_WIN
constexpr const char* kPlatformLineBreak = "\r\n";
#else
constexpr const char* kPlatformLineBreak = "\n";
#endif

const QString kBytesType = QStringLiteral("application/x-segvane-bytes");

// The exact bytes go with a header naming their encoding and terminator: the encoding's name, a
// NUL, the terminator, a NUL, then the bytes with every line break written as that terminator.
QByteArray BytesHeader(core::TextEncoding encoding, std::string_view terminator) {
    const std::string_view name = core::EncodingName(encoding);
    QByteArray header(name.data(), static_cast<qsizetype>(name.size()));
    header += '\0';
    header.append(terminator.data(), static_cast<qsizetype>(terminator.size()));
    header += '\0';
    return header;
}

// Cuts at every terminator, so n terminators give n + 1 lines: A, CR LF, B, CR LF gives A, B and
// an empty last line, and no bytes give one empty line.
std::vector<std::string> SplitAt(std::string_view bytes, std::string_view terminator) {
    std::vector<std::string> lines;
    for (;;) {
        const std::size_t at = bytes.find(terminator);
        if (at == std::string_view::npos) break;
        lines.emplace_back(bytes.substr(0, at));
        bytes.remove_prefix(at + terminator.size());
    }
    lines.emplace_back(bytes);
    return lines;
}

}  // namespace

QMimeData* MimeDataForSelection(const core::MessageView& view, core::TextEncoding encoding) {
    // The caller gets the new object and owns it until handing it on.
    auto* data = new QMimeData;
    data->setText(
        QString::fromStdString(core::DecodeText(view.SelectedText(kPlatformLineBreak), encoding)));
    const std::string bytes = view.SelectedText(view.NewLineTerminator());
    data->setData(kBytesType, BytesHeader(encoding, view.NewLineTerminator()) +
                                  QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return data;
}

PastedLines LinesFromMimeData(const QMimeData& data, const core::MessageView& view,
                              core::TextEncoding encoding) {
    const QByteArray bytes = data.data(kBytesType);
    for (const std::string_view terminator : {std::string_view("\r\n"), std::string_view("\n\r"),
                                              std::string_view("\n"), std::string_view("\r")}) {
        const QByteArray header = BytesHeader(encoding, terminator);
        // The NUL after the terminator keeps the four headers apart, so only the copy's own
        // terminator can match. Bytes go only into an empty view or one that uses that terminator.
        const bool fits = view.LineCount() == 0 || terminator == view.NewLineTerminator();
        if (!fits || !bytes.startsWith(header)) continue;
        const std::string_view exact(bytes.constData() + header.size(),
                                     static_cast<std::size_t>(bytes.size() - header.size()));
        return {SplitAt(exact, terminator), std::string(terminator), std::nullopt};
    }
    const core::EncodedText encoded = core::EncodeText(data.text().toStdString(), encoding);
    // Text the encoding cannot hold gives no lines and the refusal. Otherwise the lines are cut at
    // any line end, with no terminator passed on.
    if (encoded.refused) return {{}, {}, encoded.refused};
    return {core::SplitAtLineEnds(encoded.bytes), {}, std::nullopt};
}

}  // namespace segvane::editor
