#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <array>
#include <cstdint>

namespace segvane::editor {

// How a glyph is put into its cells.
enum class CellDrawing : std::uint8_t {
    InRun,   // the font draws it exactly one cell wide: drawn in runs with its neighbours
    Alone,   // only a fallback font has it, or at another width: drawn alone, centred in its cells
    HexBox,  // no font has it: a box, holding the hex digits of its byte when it stands for one
};

// A fixed-pitch font laid out as a grid of cells, and how it draws each glyph.
class CellFont {
public:
    explicit CellFont(const QFont& font);

    const QFont& font() const { return font_; }
    qreal cellWidth() const { return cellWidth_; }
    int lineHeight() const { return lineHeight_; }
    int ascent() const { return ascent_; }
    // Found out once per glyph, when first asked.
    CellDrawing drawing(char32_t glyph) const;
    const QFont& hexFont() const { return hexFont_; }  // for the digits of a hex box

    // The font the editor starts with: "Courier New" 8 pt where the system has it, else the
    // system's fixed font, else any fixed-pitch font.
    static QFont defaultFont();

private:
    QFont font_;
    qreal cellWidth_ = 1;
    int lineHeight_ = 1;
    int ascent_ = 0;
    QFont hexFont_;
    // How the glyphs asked for so far are drawn: the first code points in a table (0 for not yet
    // known, else the drawing + 1), the others in a hash.
    static constexpr char32_t kTableSize = 0x3000;
    mutable std::array<std::uint8_t, kTableSize> known_{};
    mutable QHash<char32_t, CellDrawing> knownBeyond_;
};

}  // namespace segvane::editor
