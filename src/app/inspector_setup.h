#pragma once

class QComboBox;
class QFrame;
class QMainWindow;
class QMenu;

namespace segvane::editor {
class MessageEditor;
}

// Adds the Inspector to the main window, beside what is there: the dock (View > Inspector,
// hidden at start), the caret line under the panel's lookup area, the editor's tooltip and the
// Copy path / Copy value commands of its context menu. `versionBox` is the panel's version box.
void InstallInspector(QMainWindow* window, segvane::editor::MessageEditor* editor, QFrame* panel,
                      QComboBox* versionBox, QMenu* viewMenu);
