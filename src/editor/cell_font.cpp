#include "cell_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QStringList>
#include <QTextLayout>
#include <QtMath>

#include "core/windows1252.h"

namespace segvane::editor {

namespace {

// Cells are laid out at a fixed pitch, so shaping (kerning, ligatures) must not move glyphs.
QFont Unshaped(QFont font) {
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// True when some installed font, the fallbacks included, has a glyph for ch.
bool AnyFontHas(const QFont& font, QChar ch) {
    QTextLayout layout(QString(ch), font);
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
    cellWidth_ = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('M')));
    // Whole pixels above and below the baseline, so no glyph reaches into the next line.
    ascent_ = qCeil(metrics.ascent());
    lineHeight_ = std::max(1, ascent_ + qCeil(metrics.descent()));
    for (int b = 0; b < 256; ++b) {
        // Every Windows-1252 glyph and placeholder lies in the Basic Multilingual Plane.
        const QChar glyph(static_cast<char16_t>(core::GlyphForByte(static_cast<unsigned char>(b))));
        glyphs_[b] = glyph;
        if (metrics.inFont(glyph) && qAbs(metrics.horizontalAdvance(glyph) - cellWidth_) < 0.01) {
            drawings_[b] = CellDrawing::InRun;
        } else {
            drawings_[b] = AnyFontHas(font_, glyph) ? CellDrawing::Alone : CellDrawing::HexBox;
        }
    }
    hexFont_ = font_;
    hexFont_.setPixelSize(std::max(4, lineHeight_ * 2 / 5));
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
