/*
 * Maps a Qt key press to an editor command, and says which commands change the text. CommandForKey
 * reduces the modifiers to Shift, Ctrl, Alt and Meta, then tries each stage in turn: motion keys,
 * Ctrl+Up/Down scrolling, Ctrl shortcuts, plain editing keys, and last typed text. The first match
 * returns, so a key claimed by an earlier stage never reaches a later one. Anything unmatched
 * comes back as EditorAction::None. ChangesText names the actions that a read-only editor refuses.
 */
#include "editor/key_commands.h"

#include <QKeyEvent>

namespace segvane::editor {

namespace {

// The modifiers that choose a command; the keypad flag only says where the key is.
Qt::KeyboardModifiers CommandModifiers(const QKeyEvent& event) {
    // Qt::KeypadModifier is masked out, so a keypad arrow or Enter maps like its main-keyboard
    // twin.
    return event.modifiers() &
           (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// Writes the motion and returns whether the key moves the caret. With Ctrl, Left, Right, Home and
// End become word or text motions, while Up, Down, PageUp and PageDown return false, which leaves
// Ctrl+Up/Down free to scroll.
bool IsMotionKey(int key, bool ctrl, Motion& motion) {
    switch (key) {
        case Qt::Key_Left:
            motion = ctrl ? Motion::WordLeft : Motion::Left;
            return true;
        case Qt::Key_Right:
            motion = ctrl ? Motion::WordRight : Motion::Right;
            return true;
        case Qt::Key_Up:
            motion = Motion::Up;
            return !ctrl;
        case Qt::Key_Down:
            motion = Motion::Down;
            return !ctrl;
        case Qt::Key_Home:
            motion = ctrl ? Motion::TextStart : Motion::LineStart;
            return true;
        case Qt::Key_End:
            motion = ctrl ? Motion::TextEnd : Motion::LineEnd;
            return true;
        case Qt::Key_PageUp:
            motion = Motion::PageUp;
            return !ctrl;
        case Qt::Key_PageDown:
            motion = Motion::PageDown;
            return !ctrl;
        default:
            return false;
    }
}

// Printable text, not a control character sent by a Ctrl chord.
bool IsTypedText(const QKeyEvent& event, Qt::KeyboardModifiers mods) {
    const QString text = event.text();
    if (text.isEmpty()) return false;
    // Ctrl+Alt is AltGr on Windows keyboards and types characters; Alt alone picks a menu by its
    // access key, so it must reach the menu bar instead of typing the letter.
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    // Ctrl alone or Alt alone makes ctrl != alt true, so it counts as a chord; Ctrl+Alt gives
    // false and may type. Meta always makes a chord.
    const bool chord = (mods & Qt::MetaModifier) || ctrl != alt;
    if (chord) return false;
    // Tab's "\t" and the control characters that Ctrl chords produce are Other_Control, so such a
    // key is not typed.
    for (const QChar ch : text) {
        if (ch.category() == QChar::Other_Control) return false;
    }
    return true;
}

}  // namespace

KeyCommand CommandForKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = CommandModifiers(event);
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    // Meta is counted here as Alt. Any Alt or Meta press therefore skips the motion and shortcut
    // stages and can only become typed text.
    const bool alt = mods & (Qt::AltModifier | Qt::MetaModifier);
    const int key = event.key();
    KeyCommand command;
    // Sets only the action, leaving the default motion and extend false.
    auto is = [&](EditorAction action) {
        command.action = action;
        return command;
    };

    if (!alt && IsMotionKey(key, ctrl, command.motion)) {
        command.action = EditorAction::Move;
        command.extend = shift;
        return command;
    }
    if (!alt && ctrl && !shift && key == Qt::Key_Up) return is(EditorAction::ScrollUp);
    if (!alt && ctrl && !shift && key == Qt::Key_Down) return is(EditorAction::ScrollDown);

    if (!alt && ctrl) {
        switch (key) {
            case Qt::Key_Z:
                // Ctrl+Shift+Z is a second Redo. The other Shift variants return None at once
                // instead of falling through to typed text.
                return is(shift ? EditorAction::Redo : EditorAction::Undo);
            case Qt::Key_Y:
                return is(shift ? EditorAction::None : EditorAction::Redo);
            case Qt::Key_A:
                return is(shift ? EditorAction::None : EditorAction::SelectAll);
            case Qt::Key_C:
                return is(shift ? EditorAction::None : EditorAction::Copy);
            case Qt::Key_X:
                return is(shift ? EditorAction::None : EditorAction::Cut);
            case Qt::Key_V:
                return is(shift ? EditorAction::None : EditorAction::Paste);
            case Qt::Key_Insert:
                return is(shift ? EditorAction::None : EditorAction::Copy);
            // Ctrl+= zooms like Ctrl++. Shift is not checked for the zoom keys, so Ctrl+Shift+=
            // zooms in too.
            case Qt::Key_Plus:
            case Qt::Key_Equal:
                return is(EditorAction::ZoomIn);
            case Qt::Key_Minus:
                return is(EditorAction::ZoomOut);
            case Qt::Key_0:
                return is(EditorAction::ZoomReset);
            case Qt::Key_Backspace:
                return is(EditorAction::DeleteWordBackward);
            case Qt::Key_Delete:
                return is(EditorAction::DeleteWordForward);
            default:
                break;
        }
    }
    if (!alt && !ctrl) {
        switch (key) {
            case Qt::Key_Backspace:
                return is(EditorAction::Backspace);
            case Qt::Key_Delete:
                // Shift+Delete cuts and Shift+Insert pastes, alongside Ctrl+Insert copying above.
                return is(shift ? EditorAction::Cut : EditorAction::Delete);
            case Qt::Key_Insert:
                return is(shift ? EditorAction::Paste : EditorAction::None);
            case Qt::Key_Return:
            case Qt::Key_Enter:
                return is(EditorAction::NewLine);
            default:
                break;
        }
    }
    // Also reached by Ctrl keys not listed above; IsTypedText rejects those as chords, so they end
    // as None.
    if (IsTypedText(event, mods)) return is(EditorAction::Type);
    return command;
}

// Undo and Redo count because they alter the text. Copy, SelectAll, motions, scrolling and zoom do
// not.
bool ChangesText(EditorAction action) {
    switch (action) {
        case EditorAction::Backspace:
        case EditorAction::Delete:
        case EditorAction::DeleteWordBackward:
        case EditorAction::DeleteWordForward:
        case EditorAction::NewLine:
        case EditorAction::Type:
        case EditorAction::Undo:
        case EditorAction::Redo:
        case EditorAction::Cut:
        case EditorAction::Paste:
            return true;
        default:
            return false;
    }
}

}  // namespace segvane::editor
