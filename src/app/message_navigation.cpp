/*
 * Provides the Go to, Next message and Previous message commands, and the status-bar label giving
 * the caret's message and segment number. Message numbers come from a MessageIndex filled by a
 * zero-interval timer, kLinesPerStep lines per tick. indexedLines_ and indexedEnd_ record the view
 * size the index belongs to, and ShowPlace restarts counting whenever the view no longer matches
 * them. Edits made after counting finishes update the index in place; a new file, or an edit
 * during counting, sets indexedLines_ to -1 to force a recount.
 */
#include "message_navigation.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

#include "editor/message_editor.h"
#include "find/elements.h"
#include "grouped_number.h"
#include "hl7/hl7_path.h"
#include "reported.h"

namespace core = segvane::core;
using segvane::app::GroupedNumber;
using segvane::editor::MessageEditor;

namespace {

// Lines looked at per step of counting: a few milliseconds' work, so that input stays prompt.
constexpr core::Offset kLinesPerStep = 50000;

// Default prompt: nothing when the dialog is cancelled, otherwise the text as typed, even if
// empty.
std::optional<QString> AskForTarget(QWidget* parent) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, QObject::tr("Go to"),
                              QObject::tr("Line number, or path (PID-5, OBX-5.1, PID-3[2].1):"),
                              QLineEdit::Normal, QString(), &ok);
    if (!ok) return std::nullopt;
    return text;
}

}  // namespace

MessageNavigation::MessageNavigation(QMainWindow* window, MessageEditor* editor, QMenu* menu)
    : QObject(window),
      window_(window),
      editor_(editor),
      place_(new QLabel(window)),
      counting_(new QTimer(this)),
      prompt_(AskForTarget) {
    // Adds a menu item with its shortcut and connects it to handler through Reported.
    const auto add = [&](const QString& text, const QKeySequence& key, auto handler) {
        QAction* action = menu->addAction(text);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, Reported(this, handler));
    };
    add(tr("&Go to..."), QKeySequence(Qt::CTRL | Qt::Key_G), qOverload<>(&MessageNavigation::GoTo));
    add(tr("&Next message"), QKeySequence(Qt::ALT | Qt::Key_Down), &MessageNavigation::NextMessage);
    add(tr("&Previous message"), QKeySequence(Qt::ALT | Qt::Key_Up),
        &MessageNavigation::PreviousMessage);

    place_->setObjectName(QStringLiteral("lblMessagePlace"));
    window->statusBar()->addPermanentWidget(place_);
    counting_->setInterval(0);
    connect(counting_, &QTimer::timeout, this, &MessageNavigation::CountSomeMessages);
    connect(editor, &MessageEditor::caretMoved, this, &MessageNavigation::ShowPlace);
    // Another file opened: the messages are counted again; an edit: those it reaches, once
    // they are all counted (the caret signal after it shows the place).
    connect(editor, &MessageEditor::viewReplaced, this, [this] { indexedLines_ = -1; });
    connect(editor, &MessageEditor::textChanged, this, [this](const core::TextChange& change) {
        const core::MessageView& view = editor_->view();
        // An index not begun or still being filled cannot take an edit, so it is dropped and
        // ShowPlace starts over.
        if (indexedLines_ < 0 || counting_->isActive()) {
            indexedLines_ = -1;
            return;
        }
        // Updating the index and the recorded size together keeps ShowPlace from recounting after
        // the edit.
        index_.Changed(view, change);
        indexedLines_ = view.LineCount();
        indexedEnd_ = view.TextEnd();
    });
}

void MessageNavigation::GoTo() {
    if (const std::optional<QString> target = prompt_(window_)) GoTo(*target);
}

void MessageNavigation::GoTo(const QString& target) {
    const core::MessageView& view = editor_->view();
    const QString text = target.trimmed();
    bool isNumber = false;
    // A text that parses as a whole integer is a line number; anything else is read as a path.
    const qlonglong number = text.toLongLong(&isNumber);
    if (isNumber) {
        // In a 100-line file, 0 and 101 are refused with a message, and 1 to 100 are accepted.
        if (number < 1 || number > view.LineCount()) {
            Tell(tr("There is no line %1: the file has %2 lines.")
                     .arg(GroupedNumber(number), GroupedNumber(view.LineCount())));
            return;
        }
        const core::Offset start = view.LineStart(number - 1);
        SelectAndShow(start, start);
        return;
    }
    const core::ParsedPath parsed = core::ParsePath(text.toStdString());
    if (!parsed.ok()) {
        Tell(tr("Go to %1: %2").arg(text, QString::fromStdString(parsed.error)));
        return;
    }
    // Searches after the caret first, then again from -1, the top, when nothing follows the caret.
    auto found = segvane::find::NextElement(view, parsed.path, view.Caret());
    if (!found) {
        found = segvane::find::NextElement(view, parsed.path, -1);
        if (!found) {
            Tell(tr("%1 is not in the file.").arg(text));
            return;
        }
        Tell(tr("Passed the end: %1 found from the top.").arg(text));
    }
    SelectAndShow(found->from, found->to);
}

void MessageNavigation::NextMessage() {
    const core::MessageView& view = editor_->view();
    if (const auto start = core::NextMessage(view, view.Caret())) {
        SelectAndShow(*start, *start);
    } else {
        Tell(tr("No message after this one."));
    }
}

void MessageNavigation::PreviousMessage() {
    const core::MessageView& view = editor_->view();
    if (const auto start = core::PreviousMessage(view, view.Caret())) {
        SelectAndShow(*start, *start);
    } else {
        Tell(tr("No message before this one."));
    }
}

void MessageNavigation::SelectAndShow(core::Offset anchor, core::Offset caret) {
    editor_->select(anchor, caret);
    editor_->ensureCaretVisible();
}

void MessageNavigation::Tell(const QString& message) {
    window_->statusBar()->showMessage(message);
}

void MessageNavigation::ShowPlace() {
    const core::MessageView& view = editor_->view();
    // A size different from the one the index was started for means the index is out of date: it
    // is emptied and counting begins again.
    if (view.LineCount() != indexedLines_ || view.TextEnd() != indexedEnd_) {
        index_.Reset();
        indexedLines_ = view.LineCount();
        indexedEnd_ = view.TextEnd();
        // Zero interval: a step runs each time the event loop is idle.
        counting_->start();
    }
    const auto place = core::SegmentPlaceOf(view, view.Caret());
    if (!place) {
        // An empty file shows nothing; otherwise the caret stands between messages.
        place_->setText(view.LineCount() == 0 ? QString() : tr("Not in a message"));
        return;
    }
    // Until the index is complete the message number is unknown, though the segment place is
    // already exact.
    const QString message =
        index_.Complete(view)
            ? tr("Message %1 of %2")
                  .arg(GroupedNumber(index_.NumberAt(view.Caret())), GroupedNumber(index_.Count()))
            : tr("Counting messages...");
    place_->setText(
        tr("%1 · Segment %2 of %3")
            .arg(message, GroupedNumber(place->segment), GroupedNumber(place->segments)));
}

void MessageNavigation::CountSomeMessages() {
    // Once Extend reports the index complete, the timer stops and the place is shown with the
    // final count.
    if (index_.Extend(editor_->view(), kLinesPerStep)) {
        counting_->stop();
        ShowPlace();
    }
}
