#pragma once

// Helpers shared by the editor's widget tests: a shown editor and real input at its cells.

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "editor/message_editor.h"

namespace segvane::editor::testing {

using core::Offset;

// A shown, exposed and focused editor holding lines, the caret at offset 0.
inline std::unique_ptr<MessageEditor> ShowEditor(const std::vector<std::string>& lines,
                                                 QSize size = QSize(400, 300)) {
    auto editor = std::make_unique<MessageEditor>();
    editor->resize(size);
    editor->setLines(lines);
    editor->show();
    editor->activateWindow();
    editor->setFocus();
    if (!QTest::qWaitForWindowExposed(editor.get())) return nullptr;
    return editor;
}

// The centre of the cell at offset, in viewport coordinates.
inline QPoint CellCentre(const MessageEditor& editor, Offset offset) {
    return editor.cellRect(offset).center();
}

// A viewport point in the coordinates of the editor's window, for events sent through the
// window system as real input is.
inline QPoint InWindow(const MessageEditor& editor, QPoint viewportPos) {
    return editor.viewport()->mapTo(editor.window(), viewportPos);
}

// A left click at the left edge of the cell at offset (where the caret goes), through the window.
inline void ClickAt(MessageEditor& editor, Offset offset,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QRect cell = editor.cellRect(offset);
    const QPoint pos(cell.left() + 1, cell.center().y());
    QTest::mouseClick(editor.windowHandle(), Qt::LeftButton, modifiers, InWindow(editor, pos));
}

// One line of text from the view, as a std::string for comparisons.
inline std::string LineOf(const MessageEditor& editor, Offset i) {
    return std::string(editor.view().Line(i));
}

inline std::vector<std::string> AllLines(const MessageEditor& editor) {
    std::vector<std::string> lines;
    for (Offset i = 0; i < editor.view().LineCount(); ++i) lines.push_back(LineOf(editor, i));
    return lines;
}

}  // namespace segvane::editor::testing
