/*
 * Keeps the parsed message under the editor's caret, its chosen version and the caret's element,
 * and announces changes through messageChanged and caretChanged. Caret moves that stay inside the
 * current message, or in the same gap between messages, only relocate the caret; other moves
 * reread at once. An edit drops the message and marks it stale, and a single-shot timer rereads it
 * once typing pauses. inspectCaret and elementTextsAt reread immediately if called while stale.
 * message_ is only set together with viewMessage_, so code that checks message_ may use
 * viewMessage_.
 */
#include "message_inspection.h"

#include <QClipboard>
#include <QGuiApplication>

#include "editor/message_editor.h"
#include "text/text_encoding.h"

namespace core = segvane::core;
using segvane::editor::MessageEditor;

MessageInspection::MessageInspection(MessageEditor* editor, std::function<QString()> panelVersion,
                                     QObject* parent)
    : QObject(parent), editor_(editor), panelVersion_(std::move(panelVersion)) {
    // Single shot and restarted by each edit, so the reread waits until kPauseMs pass with no
    // further edit.
    pause_.setSingleShot(true);
    pause_.setInterval(kPauseMs);
    connect(&pause_, &QTimer::timeout, this, &MessageInspection::refresh);
    connect(editor, &MessageEditor::caretMoved, this, &MessageInspection::onCaretMoved);
    connect(editor, &MessageEditor::textChanged, this, &MessageInspection::onTextChanged);
    // New content (a file opened) is read at once: only typing waits for a pause.
    connect(editor, &MessageEditor::viewReplaced, this, &MessageInspection::refresh);
    // Its texts are read in the editor's encoding.
    connect(editor, &MessageEditor::encodingChanged, this, &MessageInspection::refresh);
    // Reads once at construction so the state matches the editor before any signal arrives.
    refresh();
}

void MessageInspection::setChosenVersion(const QString& version) {
    chosenVersion_ = version.toStdString();
    chooseVersion();
    // Always announced, even when the new choice gives the same definitions as before.
    emit messageChanged();
    locateCaret();
}

void MessageInspection::panelVersionChanged() {
    const std::string_view before = version_.definitions;
    chooseVersion();
    // Trees are rebuilt only if the panel text changes the definitions actually used.
    if (version_.definitions == before) return;
    emit messageChanged();
    locateCaret();
}

void MessageInspection::onCaretMoved() {
    if (stale_) return;  // the pause after the edit reads the message and the caret together
    const core::MessageView& view = editor_->view();
    const core::Offset caret = view.Caret();
    // Inside the current message the caret only needs relocating. With no message, a move that
    // crosses no header from the last outside offset is still outside, and that offset moves to
    // the caret. Any other move rereads.
    if (viewMessage_ ? viewMessage_->Holds(caret)
                     : outsideAt_ && core::ViewMessage::NoHeaderBetween(view, *outsideAt_, caret)) {
        if (!viewMessage_) outsideAt_ = caret;
        locateCaret();
        return;
    }
    refresh();
}

void MessageInspection::locateCaret() {
    // Cleared first so that with no message, listeners read an empty location and element.
    caretLocation_ = {};
    caretElement_ = {};
    if (message_) {
        caretLocation_ = message_->At(viewMessage_->ByteOf(editor_->view().Caret()));
        caretElement_ = core::InspectLocation(*message_, caretLocation_, version_.definitions);
    }
    emit caretChanged();
}

void MessageInspection::onTextChanged() {
    // The offsets held no longer match the text, so everything is dropped; stale_ keeps
    // onCaretMoved from acting until the timer's refresh.
    stale_ = true;
    viewMessage_.reset();
    message_.reset();
    outsideAt_.reset();
    // Restarting an active timer pushes the reread back: keystrokes 100 ms apart never let it
    // fire.
    pause_.start();
}

void MessageInspection::refresh() {
    pause_.stop();
    stale_ = false;
    const core::MessageView& view = editor_->view();
    message_.reset();
    const core::Offset caret = view.Caret();
    viewMessage_ = core::ViewMessage::Around(view, caret);
    if (viewMessage_) message_ = std::make_unique<core::Message>(viewMessage_->Bytes());
    // The caret is remembered as a point outside any message only when no message surrounds it.
    outsideAt_ = viewMessage_ ? std::nullopt : std::optional<core::Offset>(caret);
    chooseVersion();
    emit messageChanged();
    locateCaret();
}

void MessageInspection::chooseVersion() {
    // With no message there is no declared version, so the choice rests on the user's and the
    // panel's versions.
    const std::string declared = message_ ? core::DeclaredVersion(*message_) : std::string();
    version_ = core::ChooseVersion(chosenVersion_, declared, panelVersion_().toStdString());
}

core::InspectedElement MessageInspection::inspectAt(core::Offset offset) const {
    if (!message_) return {};
    if (!viewMessage_->Holds(offset)) return {};
    return core::InspectAt(*message_, viewMessage_->ByteOf(offset), version_.definitions);
}

core::InspectedElement MessageInspection::inspectCaret() {
    if (stale_) refresh();
    return caretElement_;
}

core::Offset MessageInspection::offsetOf(std::size_t byte) const {
    // 0 when there is no message.
    return viewMessage_ ? viewMessage_->OffsetOf(byte) : 0;
}

QString MessageInspection::textOf(std::string_view bytes) const {
    return QString::fromStdString(core::DecodeText(bytes, editor_->encoding()));
}

std::optional<MessageInspection::ElementTexts> MessageInspection::elementTextsAt(core::Offset at) {
    if (stale_) refresh();
    const core::Message* message = message_.get();
    const core::ViewMessage* around = viewMessage();
    std::string_view definitions = version_.definitions;
    // Another message than the caret's: read for this once, with its own version.
    std::optional<core::ViewMessage> other;
    std::unique_ptr<core::Message> otherMessage;
    core::VersionChoice otherVersion;
    // The caret's message is reused when it holds the offset; any other message is parsed for this
    // call only, leaving the current state untouched.
    if (!around || !around->Holds(at)) {
        other = core::ViewMessage::Around(editor_->view(), at);
        // An offset outside every message has nothing to copy.
        if (!other) return std::nullopt;
        otherMessage = std::make_unique<core::Message>(other->Bytes());
        otherVersion = core::ChooseVersion(chosenVersion_, core::DeclaredVersion(*otherMessage),
                                           panelVersion_().toStdString());
        message = otherMessage.get();
        around = &*other;
        definitions = otherVersion.definitions;
    }
    const core::InspectedElement inspected =
        core::InspectAt(*message, around->ByteOf(at), definitions);
    // Not on an element: nothing is copied.
    if (!inspected.found) return std::nullopt;
    return ElementTexts{textOf(inspected.pathText), textOf(message->Value(inspected.element))};
}

void MessageInspection::copyPath(core::Offset at) {
    if (const auto texts = elementTextsAt(at)) QGuiApplication::clipboard()->setText(texts->path);
}

void MessageInspection::copyValue(core::Offset at) {
    if (const auto texts = elementTextsAt(at)) QGuiApplication::clipboard()->setText(texts->value);
}
