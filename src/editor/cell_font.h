#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <array>

namespace segvane::editor {

// A fixed-pitch font laid out as a grid of cells: one byte, one cell. Knows the Windows-1252 glyph
// of every byte and whether the font draws it exactly one cell wide; only such glyphs may be drawn
// in runs, every other one (a fallback font's glyph) is drawn alone at its cell.
class CellFont {
public:
    explicit CellFont(const QFont& font);

    const QFont& font() const { return font_; }
    qreal cellWidth() const { return cellWidth_; }
    int lineHeight() const { return lineHeight_; }
    int ascent() const { return ascent_; }
    QChar glyph(unsigned char byte) const { return glyphs_[byte]; }
    bool fitsCell(unsigned char byte) const { return fitsCell_[byte]; }

    // The font the editor starts with: "Courier New" 8 pt where the system has it, else the
    // system's fixed font, else any fixed-pitch font.
    static QFont defaultFont();

private:
    QFont font_;
    qreal cellWidth_ = 1;
    int lineHeight_ = 1;
    int ascent_ = 0;
    std::array<QChar, 256> glyphs_{};
    std::array<bool, 256> fitsCell_{};
};

}  // namespace segvane::editor
