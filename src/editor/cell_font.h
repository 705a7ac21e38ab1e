#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <array>
#include <cstdint>

namespace segvane::editor {

// How the glyph of a byte is put into its cell.
enum class CellDrawing : std::uint8_t {
    InRun,   // the font draws it exactly one cell wide: drawn in runs with its neighbours
    Alone,   // only a fallback font has it: drawn alone, centred in its cell
    HexBox,  // no font has it: a box holding the byte's two hex digits, one above the other
};

// A fixed-pitch font laid out as a grid of cells: one byte, one cell. Knows the Windows-1252 glyph
// of every byte and how to draw it.
class CellFont {
public:
    explicit CellFont(const QFont& font);

    const QFont& font() const { return font_; }
    qreal cellWidth() const { return cellWidth_; }
    int lineHeight() const { return lineHeight_; }
    int ascent() const { return ascent_; }
    QChar glyph(unsigned char byte) const { return glyphs_[byte]; }
    CellDrawing drawing(unsigned char byte) const { return drawings_[byte]; }
    const QFont& hexFont() const { return hexFont_; }  // for the digits of a hex box

    // The font the editor starts with: "Courier New" 8 pt where the system has it, else the
    // system's fixed font, else any fixed-pitch font.
    static QFont defaultFont();

private:
    QFont font_;
    qreal cellWidth_ = 1;
    int lineHeight_ = 1;
    int ascent_ = 0;
    std::array<QChar, 256> glyphs_{};
    std::array<CellDrawing, 256> drawings_{};
    QFont hexFont_;
};

}  // namespace segvane::editor
