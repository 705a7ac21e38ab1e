#pragma once

class QKeyEvent;

namespace segvane::editor {

// Where a caret movement goes.
enum class Motion {
    Left,
    Right,
    WordLeft,
    WordRight,
    Up,
    Down,
    LineStart,
    LineEnd,
    TextStart,
    TextEnd,
    PageUp,
    PageDown,
};

// What a key press asks the editor to do.
enum class EditorAction {
    None,  // not the editor's key
    Move,  // motion, extending the selection when extend is set
    ScrollUp,
    ScrollDown,
    Backspace,
    Delete,
    DeleteWordBackward,
    DeleteWordForward,
    NewLine,
    Type,  // insert the event's text
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    SelectAll,
    ZoomIn,
    ZoomOut,
    ZoomReset,
};

struct KeyCommand {
    EditorAction action = EditorAction::None;
    Motion motion = Motion::Left;
    bool extend = false;
};

// The command for a key press; EditorAction::None for keys the editor leaves to others (Tab,
// Escape, function keys, shortcuts it does not know).
KeyCommand CommandForKey(const QKeyEvent& event);

// Whether the action changes the text (refused while the editor is read-only).
bool ChangesText(EditorAction action);

}  // namespace segvane::editor
