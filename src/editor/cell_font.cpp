/*
 * Prepares a font for a grid of equal cells and decides how each glyph goes into its cell. The
 * constructor turns off shaping and measures a cell from the advance of 'M' and a whole-pixel
 * ascent and descent. drawing() tests a glyph once against the font and its fallbacks and
 * remembers the answer. defaultFont picks the font the editor starts with.
 */
#include "editor/cell_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QStringList>
#include <QTextLayout>
#include <QtMath>

namespace segvane::editor {

namespace {

// Cells are laid out at a fixed pitch, so shaping (kerning, ligatures) must not move glyphs.
QFont Unshaped(QFont font) {
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// True when some installed font, the fallbacks included, has a glyph for ch.
bool AnyFontHas(const QFont& font, char32_t ch) {
    QTextLayout layout(QString::fromUcs4(&ch, 1), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    for (const QGlyphRun& run : runs) {
        if (run.glyphIndexes().contains(0)) return false;  // glyph 0 is the font's "missing"
    }
    return !runs.isEmpty();
}

bool IsFixedPitch(const QFont& font) {
    return QFontInfo(font).fixedPitch();
}

}  // namespace

CellFont::CellFont(const QFont& font) : font_(Unshaped(font)) {
    const QFontMetricsF metrics(font_);
    // At least 1, so a font that reports no advance still gives cells a width.
    cellWidth_ = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('M')));
    // Whole pixels above and below the baseline, so no glyph reaches into the next line.
    ascent_ = qCeil(metrics.ascent());
    lineHeight_ = std::max(1, ascent_ + qCeil(metrics.descent()));
    hexFont_ = font_;
    // The hex box stacks two digits, so each gets about two fifths of a line: a 15-pixel line
    // gives 6-pixel digits, 12 pixels together, and never less than 4 pixels.
    hexFont_.setPixelSize(std::max(4, lineHeight_ * 2 / 5));
}

CellDrawing CellFont::drawing(char32_t glyph) const {
    // The table holds the drawing plus one, so 0 marks a glyph not yet tested.
    if (glyph < kTableSize && known_[glyph] != 0)
        return static_cast<CellDrawing>(known_[glyph] - 1);
    if (glyph >= kTableSize) {
        if (const auto it = knownBeyond_.constFind(glyph); it != knownBeyond_.constEnd())
            return *it;
    }
    const QFontMetricsF metrics(font_);
    const QString text = QString::fromUcs4(&glyph, 1);
    CellDrawing drawing = CellDrawing::HexBox;
    // InRun needs the font itself to hold the glyph at the cell's width, within 0.01. Any other
    // glyph that some font holds is drawn Alone, and the rest as a hex box.
    if (metrics.inFontUcs4(glyph) && qAbs(metrics.horizontalAdvance(text) - cellWidth_) < 0.01) {
        drawing = CellDrawing::InRun;
    } else if (AnyFontHas(font_, glyph)) {
        drawing = CellDrawing::Alone;
    }
    if (glyph < kTableSize) {
        known_[glyph] = static_cast<std::uint8_t>(static_cast<int>(drawing) + 1);
    } else {
        knownBeyond_.insert(glyph, drawing);
    }
    return drawing;
}

QFont CellFont::defaultFont() {
    if (QFontDatabase::families().contains(QStringLiteral("Courier New"))) {
        QFont courier(QStringLiteral("Courier New"));
        courier.setPointSize(8);
        return courier;
    }
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (IsFixedPitch(system)) return system;
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isFixedPitch(family)) return QFont(family, system.pointSize());
    }
    QFont any(QStringLiteral("monospace"), system.pointSize());
    any.setStyleHint(QFont::TypeWriter);
    any.setFixedPitch(true);
    return any;
}

}  // namespace segvane::editor
