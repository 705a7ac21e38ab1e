#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <array>
#include <string_view>
#include <vector>

#include "text/types.h"
#include "editor/hl7_syntax.h"
#include "editor/visible_line.h"

class QPainter;

namespace segvane::editor {

class CellFont;

// The colours of the editor: the palette's text, background and selection, and one colour per cell
// role, chosen to read well on the palette's background.
struct EditorColours {
    QColor background;
    QColor selectionBackground;
    QColor selectionText;
    QColor caret;
    QColor markerBackground;      // behind a marker, so that it does not rely on colour alone
    std::array<QColor, 6> roles;  // indexed by CellRole

    static EditorColours FromPalette(const QPalette& palette, QPalette::ColorGroup group);
    const QColor& role(CellRole r) const { return roles[static_cast<std::size_t>(r)]; }
};

// The selected bytes of one line: those at byte columns first..last-1, and whether its line
// break is selected too.
struct LineSelection {
    core::Offset first = 0;
    core::Offset last = 0;
    bool lineBreak = false;
};

// Paints the visible part of lines, character by character on a fixed grid of cells: column c
// starts at x = origin + (c - firstColumn) * cell width.
class LinePainter {
public:
    LinePainter(QPainter& painter, const CellFont& font, const EditorColours& colours, qreal origin,
                core::Offset firstColumn, core::Offset columnCount);

    // Paints the line at top y: its characters on screen, and the cell of its line break when
    // that is selected. A control byte of the Marker role shows as its marker glyph on a faint
    // box; a byte of the same value as a marker is text like any other.
    void paint(int y, const VisibleLine& line, const LineSelection& selection);

    core::Offset firstColumn() const { return firstColumn_; }
    core::Offset endColumn() const { return firstColumn_ + columnCount_; }

private:
    qreal xOf(core::Offset column) const;
    QRectF cellsOf(const ShownCharacter& c, int y) const;
    void flushRun(int y);
    void drawAlone(const ShownCharacter& c, int y, const QColor& colour);
    void drawHexBox(const QRectF& cells, int byte);

    QPainter& painter_;
    const CellFont& font_;
    const EditorColours& colours_;
    qreal origin_;
    core::Offset firstColumn_;
    core::Offset columnCount_;
    QString run_;
    core::Offset runStart_ = 0;
    QColor runColour_;
};

}  // namespace segvane::editor
