#include "line_painter.h"

#include <QPainter>
#include <algorithm>

#include "cell_font.h"
#include "core/markers.h"

namespace segvane::editor {

EditorColours EditorColours::FromPalette(const QPalette& palette, QPalette::ColorGroup group) {
    EditorColours c;
    c.background = palette.color(group, QPalette::Base);
    c.selectionBackground = palette.color(group, QPalette::Highlight);
    c.selectionText = palette.color(group, QPalette::HighlightedText);
    c.caret = palette.color(group, QPalette::Text);
    const bool dark = c.background.lightness() < 128;
    auto set = [&c](CellRole r, QColor colour) { c.roles[static_cast<std::size_t>(r)] = colour; };
    set(CellRole::Text, palette.color(group, QPalette::Text));
    set(CellRole::SegmentName, dark ? QColor(110, 160, 255) : QColor(0, 0, 192));
    set(CellRole::FieldSeparator, dark ? QColor(255, 110, 110) : QColor(200, 0, 0));
    set(CellRole::Delimiter, dark ? QColor(120, 210, 120) : QColor(0, 130, 0));
    set(CellRole::Marker, dark ? QColor(235, 130, 235) : QColor(170, 0, 170));
    set(CellRole::Placeholder, dark ? QColor(160, 160, 160) : QColor(120, 120, 120));
    QColor box = c.role(CellRole::Marker);
    constexpr int kMarkerBoxAlpha = 40;
    box.setAlpha(kMarkerBoxAlpha);
    c.markerBackground = box;
    return c;
}

LinePainter::LinePainter(QPainter& painter, const CellFont& font, const EditorColours& colours,
                         qreal origin, core::Offset firstColumn, core::Offset columnCount)
    : painter_(painter),
      font_(font),
      colours_(colours),
      origin_(origin),
      firstColumn_(firstColumn),
      columnCount_(columnCount) {
    painter_.setFont(font_.font());
}

qreal LinePainter::xOf(core::Offset column) const {
    return origin_ + static_cast<qreal>(column - firstColumn_) * font_.cellWidth();
}

void LinePainter::flushRun(int y) {
    if (run_.isEmpty()) return;
    painter_.setPen(runColour_);
    painter_.drawText(QPointF(xOf(runStart_), y + font_.ascent()), run_);
    run_.clear();
}

void LinePainter::drawAlone(core::Offset column, int y, unsigned char byte, const QColor& colour) {
    const QRectF cell(xOf(column), y, font_.cellWidth(), font_.lineHeight());
    painter_.setPen(colour);
    if (font_.drawing(byte) == CellDrawing::Alone) {
        painter_.drawText(cell, Qt::AlignCenter, QString(font_.glyph(byte)));
        return;
    }
    const QString digits = QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    painter_.drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
    painter_.setFont(font_.hexFont());
    const QRectF top(cell.left(), cell.top(), cell.width(), cell.height() / 2);
    painter_.drawText(top, Qt::AlignCenter, digits.left(1));
    painter_.drawText(top.translated(0, cell.height() / 2), Qt::AlignCenter, digits.right(1));
    painter_.setFont(font_.font());
}

void LinePainter::paint(int y, std::string_view cells, core::Offset lineLength,
                        const std::vector<CellRole>& roles, const LineSelection& selection) {
    const core::Offset end = firstColumn_ + static_cast<core::Offset>(cells.size());
    const qreal h = font_.lineHeight();

    // Selection background, including one cell for a selected line break.
    const core::Offset selFirst = std::max(selection.first, firstColumn_);
    const core::Offset selLast = std::min(selection.last, end);
    if (selFirst < selLast) {
        painter_.fillRect(QRectF(xOf(selFirst), y, xOf(selLast) - xOf(selFirst), h),
                          colours_.selectionBackground);
    }
    if (selection.lineBreak && lineLength >= firstColumn_ && lineLength < endColumn()) {
        painter_.fillRect(QRectF(xOf(lineLength), y, font_.cellWidth(), h),
                          colours_.selectionBackground);
    }

    // The faint box of every marker outside the selection.
    for (core::Offset c = firstColumn_; c < end; ++c) {
        const auto index = static_cast<std::size_t>(c - firstColumn_);
        const bool selected = c >= selection.first && c < selection.last;
        if (roles[index] == CellRole::Marker && !selected) {
            painter_.fillRect(QRectF(xOf(c), y, font_.cellWidth(), h), colours_.markerBackground);
        }
    }

    // Text in runs of one colour; a glyph the font cannot draw one cell wide stands alone.
    // Markers take the glyph of their marker byte.
    const std::string shown = core::ToMarkers(cells);
    for (core::Offset c = firstColumn_; c < end; ++c) {
        const auto index = static_cast<std::size_t>(c - firstColumn_);
        const auto byte = static_cast<unsigned char>(shown[index]);
        const bool selected = c >= selection.first && c < selection.last;
        const QColor& colour = selected ? colours_.selectionText : colours_.role(roles[index]);
        if (font_.drawing(byte) != CellDrawing::InRun) {
            flushRun(y);
            drawAlone(c, y, byte, colour);
            continue;
        }
        if (!run_.isEmpty() && colour != runColour_) flushRun(y);
        if (run_.isEmpty()) {
            runStart_ = c;
            runColour_ = colour;
        }
        run_ += font_.glyph(byte);
    }
    flushRun(y);
}

}  // namespace segvane::editor
