#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <array>
#include <string_view>
#include <vector>

#include "core/types.h"
#include "hl7_syntax.h"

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

// The selected columns of one line: first..last-1, and whether its line break is selected too.
struct LineSelection {
    core::Offset first = 0;
    core::Offset last = 0;
    bool lineBreak = false;
};

// Paints the visible columns of lines, cell by cell on a fixed grid: column c starts at
// x = origin + (c - firstColumn) * cell width.
class LinePainter {
public:
    LinePainter(QPainter& painter, const CellFont& font, const EditorColours& colours, qreal origin,
                core::Offset firstColumn, core::Offset columnCount);

    // Paints the line at top y. cells: its bytes from firstColumn() on, at most up to
    // endColumn(); roles classify them; lineLength places the cell of a selected line break.
    // A control byte of the Marker role shows as its marker glyph on a faint box; a byte of the
    // same value as a marker is text like any other.
    void paint(int y, std::string_view cells, core::Offset lineLength,
               const std::vector<CellRole>& roles, const LineSelection& selection);

    core::Offset firstColumn() const { return firstColumn_; }
    core::Offset endColumn() const { return firstColumn_ + columnCount_; }

private:
    qreal xOf(core::Offset column) const;
    void flushRun(int y);
    void drawAlone(core::Offset column, int y, unsigned char byte, const QColor& colour);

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
