/*
 * Turns an editor palette into one colour per cell role and paints one line of shown characters
 * onto a fixed grid of cells. paint makes two passes over the line's characters. The first pass
 * paints backgrounds: merged spans of selected cells, the cell of a selected line break, and faint
 * boxes behind unselected markers. The second pass paints text. Characters of one colour that the
 * font draws one cell wide are gathered in run_ from runStart_ and drawn in one call by flushRun.
 * Any other character flushes the run and is drawn alone, as a glyph centred in its cells or as a
 * hex box.
 */
#include "editor/line_painter.h"

#include <QPainter>
#include <algorithm>

#include "editor/cell_font.h"

namespace segvane::editor {

EditorColours EditorColours::FromPalette(const QPalette& palette, QPalette::ColorGroup group) {
    EditorColours c;
    c.background = palette.color(group, QPalette::Base);
    c.selectionBackground = palette.color(group, QPalette::Highlight);
    c.selectionText = palette.color(group, QPalette::HighlightedText);
    c.caret = palette.color(group, QPalette::Text);
    // A lightness under 128, on Qt's 0..255 scale, counts as a dark background and picks the
    // lighter variant of each role colour below.
    const bool dark = c.background.lightness() < 128;
    auto set = [&c](CellRole r, QColor colour) { c.roles[static_cast<std::size_t>(r)] = colour; };
    set(CellRole::Text, palette.color(group, QPalette::Text));
    set(CellRole::SegmentName, dark ? QColor(110, 160, 255) : QColor(0, 0, 192));
    set(CellRole::FieldSeparator, dark ? QColor(255, 110, 110) : QColor(200, 0, 0));
    set(CellRole::Delimiter, dark ? QColor(120, 210, 120) : QColor(0, 130, 0));
    set(CellRole::Marker, dark ? QColor(235, 130, 235) : QColor(170, 0, 170));
    set(CellRole::Placeholder, dark ? QColor(160, 160, 160) : QColor(120, 120, 120));
    // The marker box is the marker colour at alpha 40 of 255, so it tints the cells without hiding
    // the glyph drawn over them.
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
    // Runs are drawn in this font; drawHexBox switches to the hex font and back, so later runs
    // still use this one.
    painter_.setFont(font_.font());
}

qreal LinePainter::xOf(core::Offset column) const {
    // For example, with origin 2, firstColumn 10 and cell width 8, column 13 starts at x = 2 + 3 *
    // 8 = 26; a column left of firstColumn gives an x below the origin.
    return origin_ + static_cast<qreal>(column - firstColumn_) * font_.cellWidth();
}

QRectF LinePainter::cellsOf(const ShownCharacter& c, int y) const {
    // A character taking c.cells cells gets a rectangle that many cells wide and one full line
    // high.
    return QRectF(xOf(c.column), y, c.cells * font_.cellWidth(), font_.lineHeight());
}

void LinePainter::flushRun(int y) {
    // An empty run draws nothing, so callers may flush at any point.
    if (run_.isEmpty()) return;
    painter_.setPen(runColour_);
    // drawText at a point places the baseline there, hence the top of the line plus the ascent.
    painter_.drawText(QPointF(xOf(runStart_), y + font_.ascent()), run_);
    run_.clear();
}

void LinePainter::drawAlone(const ShownCharacter& c, int y, const QColor& colour) {
    const QRectF cells = cellsOf(c, y);
    painter_.setPen(colour);
    // An invalid character always gets a hex box of its byte, whatever the font could draw.
    const CellDrawing drawing = c.invalid ? CellDrawing::HexBox : font_.drawing(c.glyph);
    if (drawing == CellDrawing::Alone) {
        painter_.drawText(cells, Qt::AlignCenter, QString::fromUcs4(&c.glyph, 1));
    } else {
        drawHexBox(cells, c.byteValue);
    }
}

// A box holding the byte's two hex digits, one above the other; an empty box for a character of
// several bytes that no font can draw.
void LinePainter::drawHexBox(const QRectF& cells, int byte) {
    // Inset by half a pixel so the one-pixel outline stays inside the cells.
    painter_.drawRect(cells.adjusted(0.5, 0.5, -0.5, -0.5));
    // A negative byte leaves the box empty.
    if (byte < 0) return;
    // For example, byte 10 gives "0A": "0" goes in the top half, "A" in the bottom half.
    const QString digits = QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    painter_.setFont(font_.hexFont());
    const QRectF top(cells.left(), cells.top(), cells.width(), cells.height() / 2);
    painter_.drawText(top, Qt::AlignCenter, digits.left(1));
    painter_.drawText(top.translated(0, cells.height() / 2), Qt::AlignCenter, digits.right(1));
    painter_.setFont(font_.font());
}

void LinePainter::paint(int y, const VisibleLine& line, const LineSelection& selection) {
    const qreal h = font_.lineHeight();
    const auto selected = [&selection](const ShownCharacter& c) {
        // The selection is a half-open byte range, and a character counts as selected when its
        // byte offset lies in it.
        return c.byte >= selection.first && c.byte < selection.last;
    };

    // Selection background in runs of selected cells, one cell more for a selected line break;
    // the faint box of every marker outside the selection.
    core::Offset selectionFrom = 0;
    core::Offset selectionTo = 0;  // the selected columns not yet filled
    const auto flushSelection = [&] {
        // For example, selected characters at column 3 (two cells) and column 5 make one span 3..6
        // and one fill.
        if (selectionTo > selectionFrom) {
            painter_.fillRect(
                QRectF(xOf(selectionFrom), y, xOf(selectionTo) - xOf(selectionFrom), h),
                colours_.selectionBackground);
        }
        selectionFrom = selectionTo = 0;
    };
    for (const ShownCharacter& c : line.characters) {
        if (!selected(c)) {
            // An unselected character ends the current span before anything else is painted.
            flushSelection();
            if (c.role == CellRole::Marker) {
                painter_.fillRect(cellsOf(c, y), colours_.markerBackground);
            }
            continue;
        }
        // A selected character that does not start where the span ends begins a new span after the
        // old one is filled.
        if (selectionTo != c.column) {
            flushSelection();
            selectionFrom = c.column;
        }
        selectionTo = c.column + c.cells;
    }
    flushSelection();
    // The line-break cell is painted only when its column falls inside the painter's visible
    // columns.
    if (selection.lineBreak && line.endColumn >= firstColumn_ && line.endColumn < endColumn()) {
        painter_.fillRect(QRectF(xOf(line.endColumn), y, font_.cellWidth(), h),
                          colours_.selectionBackground);
    }

    // Text in runs of one colour; a glyph the font cannot draw one cell wide stands alone.
    for (const ShownCharacter& c : line.characters) {
        const QColor& colour = selected(c) ? colours_.selectionText : colours_.role(c.role);
        // A character goes alone if it is invalid, is wider than one cell, or is one the font does
        // not draw inside a run.
        if (c.invalid || c.cells != 1 || font_.drawing(c.glyph) != CellDrawing::InRun) {
            flushRun(y);
            drawAlone(c, y, colour);
            continue;
        }
        // A change of colour ends the run, so each drawText call uses one pen.
        if (!run_.isEmpty() && colour != runColour_) flushRun(y);
        if (run_.isEmpty()) {
            runStart_ = c.column;
            runColour_ = colour;
        }
        run_.append(QChar::fromUcs4(c.glyph));
    }
    // The last run is drawn here, or it would be lost.
    flushRun(y);
}

}  // namespace segvane::editor
