#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "definitions/hl7_version_choice.h"
#include "hl7/hl7_message.h"
#include "text/types.h"
#include "views/hl7_inspection.h"
#include "views/view_message.h"

namespace segvane::editor {
class MessageEditor;
}

// The message under the editor's caret, read by core for the Inspector dock, the caret line under
// the panel, the tooltip and the Copy path / Copy value commands. The message is copied out of
// the view when the caret enters it; after an edit it is read again only once typing pauses, so a
// keystroke in a huge message costs no more than the keystroke.
class MessageInspection : public QObject {
    Q_OBJECT
public:
    static constexpr int kPauseMs = 150;

    // panelVersion: the text of the panel's version box, read when the version is chosen.
    MessageInspection(segvane::editor::MessageEditor* editor, std::function<QString()> panelVersion,
                      QObject* parent = nullptr);

    segvane::editor::MessageEditor* editor() const { return editor_; }
    // The message around the caret; null when there is none or an edit is not read yet.
    const segvane::core::Message* message() const { return message_.get(); }
    const segvane::core::ViewMessage* viewMessage() const {
        return viewMessage_ ? &*viewMessage_ : nullptr;
    }
    const segvane::core::VersionChoice& version() const { return version_; }

    // The user's own version for the Inspector; empty: chosen by the rule.
    void setChosenVersion(const QString& version);
    // Called when the panel's version text changes.
    void panelVersionChanged();

    // Where the caret stands in the current message and its element, found once per move for
    // everyone who shows it (valid while message() is not null).
    const segvane::core::Location& caretLocation() const { return caretLocation_; }
    const segvane::core::InspectedElement& caretElement() const { return caretElement_; }

    // The element at a view offset of the current message; not found outside it.
    segvane::core::InspectedElement inspectAt(segvane::core::Offset offset) const;
    // The caret's element; read at once when the message is not current.
    segvane::core::InspectedElement inspectCaret();

    // The view offsets of a range of the message's bytes.
    segvane::core::Offset offsetOf(std::size_t byte) const;
    // Text of message bytes as the editor shows them (its encoding; control bytes as they are).
    QString textOf(std::string_view bytes) const;

    // The path and value of the element at a view offset for the clipboard (the message around
    // it is read when it is not the current one).
    void copyPath(segvane::core::Offset at);
    void copyValue(segvane::core::Offset at);

signals:
    // Another message, other content or another version: trees must be built again.
    void messageChanged();
    // The caret moved in the current message (also after messageChanged).
    void caretChanged();

private:
    void onCaretMoved();
    void onTextChanged();
    // Reads the message around the caret again.
    void refresh();
    void chooseVersion();
    // Finds the caret's element and tells so.
    void locateCaret();
    // The path and value of the element at a view offset, as the editor shows them.
    struct ElementTexts {
        QString path;
        QString value;
    };
    std::optional<ElementTexts> elementTextsAt(segvane::core::Offset at);

    segvane::editor::MessageEditor* editor_;
    std::function<QString()> panelVersion_;
    std::optional<segvane::core::ViewMessage> viewMessage_;
    std::unique_ptr<segvane::core::Message> message_;  // reads viewMessage_'s bytes
    segvane::core::VersionChoice version_;
    segvane::core::Location caretLocation_;
    segvane::core::InspectedElement caretElement_;
    std::string chosenVersion_;
    bool stale_ = true;
    // An offset found to stand outside any message, so that moves near it need not search again.
    std::optional<segvane::core::Offset> outsideAt_;
    QTimer pause_;
};
