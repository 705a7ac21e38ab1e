/*
 * Drives the Find and Replace bar under the editor: it compiles what is typed into a pattern,
 * moves the selection between matches, replaces, and counts matches without blocking the window.
 * Option changes go through OptionsChanged, which compiles pattern_ and starts a count; the work_
 * timer then runs CountSome, or GatherSome while replaceAll_ is set, over kLinesPerStep lines at a
 * time. Edits to the text or a new file restart the count and drop a replace all still being
 * gathered. Errors, notes and counts all meet in ShowResult, which writes the label beside the
 * fields.
 */
#include "find_bar.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "editor/message_editor.h"
#include "find/pattern.h"
#include "find/replace_all.h"
#include "find/search.h"
#include "grouped_number.h"
#include "match_highlights.h"
#include "reported.h"
#include "text/text_encoding.h"

namespace core = segvane::core;
namespace find = segvane::find;
using segvane::app::GroupedNumber;
using segvane::editor::MessageEditor;

namespace {

// Lines searched per step of counting or gathering: a few milliseconds' work.
constexpr core::Offset kLinesPerStep = 20000;

// What is typed is looked for in the bytes of the editor's encoding.
std::string ToBytes(const QString& text, core::TextEncoding encoding) {
    return core::EncodeTextLossily(text.toStdString(), encoding);
}

}  // namespace

FindBar::FindBar(QMainWindow* window, MessageEditor* editor, QMenu* menu)
    : QObject(window),
      window_(window),
      editor_(editor),
      bar_(new QToolBar(tr("Find"), window)),
      text_(new QLineEdit),
      matchCase_(new QCheckBox(tr("Match &case"))),
      regex_(new QCheckBox(tr("Regular e&xpression"))),
      inField_(new QLineEdit),
      result_(new QLabel),
      replaceRow_(new QWidget),
      replacement_(new QLineEdit),
      highlights_(new MatchHighlights(editor)),
      work_(new QTimer(this)) {
    bar_->setObjectName(QStringLiteral("findBar"));
    bar_->setMovable(false);
    text_->setObjectName(QStringLiteral("findText"));
    matchCase_->setObjectName(QStringLiteral("findMatchCase"));
    regex_->setObjectName(QStringLiteral("findRegex"));
    inField_->setObjectName(QStringLiteral("findInField"));
    // The placeholder shows the form of a field path typed to search within one field.
    inField_->setPlaceholderText(tr("PID-5"));
    result_->setObjectName(QStringLiteral("findResult"));
    replacement_->setObjectName(QStringLiteral("replaceText"));

    auto* panel = new QWidget;
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->addWidget(new QLabel(tr("Find:")), 0, 0);
    grid->addWidget(text_, 0, 1);
    grid->addWidget(matchCase_, 0, 2);
    grid->addWidget(regex_, 0, 3);
    grid->addWidget(new QLabel(tr("In field:")), 0, 4);
    grid->addWidget(inField_, 0, 5);
    grid->addWidget(result_, 0, 6);
    auto* replaceLayout = new QHBoxLayout(replaceRow_);
    replaceLayout->setContentsMargins(0, 0, 0, 0);
    replaceLayout->addWidget(new QLabel(tr("Replace with:")));
    replaceLayout->addWidget(replacement_);
    auto* replaceOne = new QPushButton(tr("&Replace"));
    auto* replaceAll = new QPushButton(tr("Replace &all"));
    replaceOne->setObjectName(QStringLiteral("replaceOne"));
    replaceAll->setObjectName(QStringLiteral("replaceAll"));
    replaceLayout->addWidget(replaceOne);
    replaceLayout->addWidget(replaceAll);
    grid->addWidget(replaceRow_, 1, 0, 1, 7);
    bar_->addWidget(panel);
    window->addToolBar(Qt::BottomToolBarArea, bar_);
    bar_->hide();

    // The four items go before the menu's first item, with a separator after them; on an empty
    // menu value(0) gives null, insertAction then appends, and no separator is added.
    QAction* first = menu->actions().value(0);
    const auto add = [&](const QString& text, const QKeySequence& key, auto handler) {
        auto* action = new QAction(text, menu);
        action->setShortcut(key);
        menu->insertAction(first, action);
        connect(action, &QAction::triggered, this, Reported(this, handler));
    };
    add(tr("&Find..."), QKeySequence(Qt::CTRL | Qt::Key_F), &FindBar::ShowFind);
    add(tr("&Replace..."), QKeySequence(Qt::CTRL | Qt::Key_H), &FindBar::ShowReplace);
    add(tr("Find ne&xt"), QKeySequence(Qt::Key_F3), &FindBar::FindNext);
    add(tr("Find pre&vious"), QKeySequence(Qt::SHIFT | Qt::Key_F3), &FindBar::FindPrevious);
    if (first != nullptr) menu->insertSeparator(first);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), bar_);
    // Escape closes the bar only while the focus is inside it, and leaves the editor's own Escape
    // alone.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, Reported(this, &FindBar::Close));
    connect(text_, &QLineEdit::returnPressed, this, Reported(this, &FindBar::FindNext));
    connect(inField_, &QLineEdit::returnPressed, this, Reported(this, &FindBar::FindNext));
    connect(replacement_, &QLineEdit::returnPressed, this, Reported(this, &FindBar::Replace));
    connect(replaceOne, &QPushButton::clicked, this, Reported(this, &FindBar::Replace));
    connect(replaceAll, &QPushButton::clicked, this, Reported(this, &FindBar::ReplaceAllMatches));
    connect(text_, &QLineEdit::textChanged, this, &FindBar::OptionsChanged);
    connect(inField_, &QLineEdit::textChanged, this, &FindBar::OptionsChanged);
    connect(matchCase_, &QCheckBox::toggled, this, &FindBar::OptionsChanged);
    connect(regex_, &QCheckBox::toggled, this, &FindBar::OptionsChanged);
    // An edit, or another file opened, moves the matches: counted again; a replace all being
    // gathered is dropped.
    const auto textChanged = [this] {
        // Counting waits while replaceAll_ is set, so the gathered plan is dropped first.
        if (replaceAll_) {
            replaceAll_.reset();
            window_->statusBar()->showMessage(tr("Replace all stopped: the text changed."));
        }
        // Counting runs only while the bar is shown; ShowFind starts it again when it is opened.
        if (bar_->isVisible()) StartCounting();
    };
    connect(editor, &MessageEditor::textChanged, this, textChanged);
    connect(editor, &MessageEditor::viewReplaced, this, textChanged);
    // Read in another encoding, the text typed stands for other bytes.
    connect(editor, &MessageEditor::encodingChanged, this, [this] {
        if (bar_->isVisible()) OptionsChanged();
    });
    // An interval of 0 fires whenever the event loop has nothing else pending, so steps run
    // between input and painting.
    work_->setInterval(0);
    // One timer serves both jobs; a replace all being gathered takes it over from counting.
    connect(work_, &QTimer::timeout, this, [this] { replaceAll_ ? GatherSome() : CountSome(); });
}

FindBar::~FindBar() = default;

void FindBar::ShowFind() {
    replaceRow_->hide();
    bar_->show();
    // A selection on one line fills the find field; one spanning lines is not taken, as the field
    // holds one line.
    if (editor_->view().SelLength() > 0 && !editor_->view().SelectedText().empty()) {
        const std::string selected = editor_->view().SelectedText();
        if (selected.find_first_of("\r\n") == std::string::npos) {
            text_->setText(QString::fromStdString(core::DecodeText(selected, editor_->encoding())));
        }
    }
    text_->setFocus();
    text_->selectAll();
    // Compiles and counts again even when the field kept its text, as the editor's text may have
    // changed since.
    OptionsChanged();
}

void FindBar::ShowReplace() {
    ShowFind();
    replaceRow_->show();
}

void FindBar::Close() {
    bar_->hide();
    work_->stop();
    replaceAll_.reset();
    // A null pattern removes the match marks from the editor.
    highlights_->SetPattern(nullptr);
    editor_->setFocus();
}

void FindBar::OptionsChanged() {
    note_.clear();
    find::FindOptions options;
    options.text = ToBytes(text_->text(), editor_->encoding());
    options.matchCase = matchCase_->isChecked();
    options.regex = regex_->isChecked();
    options.inField = inField_->text().trimmed().toStdString();
    std::string error;
    // An empty field gives no pattern, so nothing is marked or counted; Compile's error text, if
    // any, is shown by ShowResult in place of a count.
    pattern_ = options.text.empty() ? nullptr : find::Pattern::Compile(options, error);
    error_ = QString::fromStdString(error);
    highlights_->SetPattern(pattern_.get());
    StartCounting();
}

bool FindBar::EnsurePattern() {
    // Shortcuts also work with the bar hidden, which is then shown; false when there is no
    // pattern, with the reason in the result label.
    if (!bar_->isVisible()) ShowFind();
    if (pattern_) return true;
    ShowResult();
    return false;
}

void FindBar::FindNext() {
    if (!EnsurePattern()) return;
    const core::MessageView& view = editor_->view();
    note_.clear();
    // From the end of the selection: a match just found is passed over.
    auto found = find::FindNext(view, *pattern_, view.SelStart() + view.SelLength());
    if (!found) {
        // With nothing after the selection, the search wraps once to the top and the note says so.
        found = find::FindNext(view, *pattern_, 0);
        if (found) note_ = tr("Passed the end; continued from the top.");
    }
    if (found) Select(found->from, found->to);
    ShowResult();
}

void FindBar::FindPrevious() {
    if (!EnsurePattern()) return;
    const core::MessageView& view = editor_->view();
    note_.clear();
    auto found = find::FindPrevious(view, *pattern_, view.SelStart());
    if (!found) {
        // With nothing before the selection, the search wraps once, starting past the text's end.
        found = find::FindPrevious(view, *pattern_, view.TextEnd() + 1);
        if (found) note_ = tr("Passed the start; continued from the bottom.");
    }
    if (found) Select(found->from, found->to);
    ShowResult();
}

void FindBar::Select(core::Offset from, core::Offset to) {
    editor_->select(from, to);
    editor_->ensureCaretVisible();
    editor_->viewport()->update();
    // Counting again makes "N of M" refer to the newly selected match.
    StartCounting();
}

std::optional<std::string> FindBar::CheckedReplacement() {
    // Replacing needs a text that takes edits and a pattern; the replacement is checked against
    // the pattern before any edit is made.
    if (!editor_->acceptsEdits() || !EnsurePattern()) return std::nullopt;
    std::string replacement = ToBytes(replacement_->text(), editor_->encoding());
    std::string error;
    if (!pattern_->CheckReplacement(replacement, error)) {
        window_->statusBar()->showMessage(QString::fromStdString(error));
        return std::nullopt;
    }
    return replacement;
}

void FindBar::Replace() {
    const std::optional<std::string> replacement = CheckedReplacement();
    if (!replacement) return;
    const core::MessageView& view = editor_->view();
    const find::MatchRange selected{view.SelStart(), view.SelStart() + view.SelLength()};
    editor_->applyEdit([&](core::MessageView& v) {
        return find::ReplaceOne(v, *pattern_, selected, *replacement);
    });
    // The next match is selected afterwards, so pressing Replace again steps on through the text.
    FindNext();
}

void FindBar::ReplaceAllMatches() {
    const std::optional<std::string> replacement = CheckedReplacement();
    if (!replacement) return;
    replaceAll_ = std::make_unique<find::ReplaceAll>(*pattern_, *replacement);
    countedLines_ = 0;
    started_.start();
    work_->start();
}

void FindBar::GatherSome() {
    const core::MessageView& view = editor_->view();
    const core::Offset end = std::min(view.LineCount(), countedLines_ + kLinesPerStep);
    replaceAll_->Gather(view, countedLines_, end);
    countedLines_ = end;
    if (end < view.LineCount()) {
        ShowProgress(tr("Replacing"));
        return;
    }
    work_->stop();
    // Moving the plan out of replaceAll_ first means the textChanged sent by the edit does not
    // report the replace all as stopped, and StartCounting is free to run.
    const std::unique_ptr<find::ReplaceAll> replace = std::move(replaceAll_);
    const core::Offset count = replace->Count();
    // The editor's textChanged counts the matches again.
    const bool applied = editor_->applyEdit(
        [&](core::MessageView& v) { return count > 0 ? replace->Apply(v) : std::nullopt; });
    // No note is shown when the edit was not applied.
    if (!applied) return;
    window_->statusBar()->showMessage(count == 1
                                          ? tr("Replaced 1 match.")
                                          : tr("Replaced %1 matches.").arg(GroupedNumber(count)));
    StartCounting();
}

void FindBar::StartCounting() {
    // While a replace all is gathered, counting waits; GatherSome starts it again when it ends.
    if (replaceAll_) return;
    countedLines_ = total_ = before_ = 0;
    const core::MessageView& view = editor_->view();
    // "N of M" when the selection is a match: the first one at its start, in its line.
    currentFrom_ = -1;
    if (pattern_ && view.SelLength() > 0) {
        const find::MatchRange selected{view.SelStart(), view.SelStart() + view.SelLength()};
        // Only matches from the selection's start to the end of its line are tried, and the first
        // one ends the search by returning false; it counts only when its range equals the
        // selection.
        find::ForEachMatch(view, *pattern_, selected.from, view.LineOfOffset(selected.from) + 1,
                           [&](const find::Match& match) {
                               if (RangeOf(view, match) == selected) currentFrom_ = selected.from;
                               return false;
                           });
    }
    // Counting runs only with a pattern; without one the label is left empty.
    counting_ = pattern_ != nullptr;
    started_.start();
    if (counting_) work_->start();
    ShowResult();
}

void FindBar::CountSome() {
    const core::MessageView& view = editor_->view();
    const core::Offset end = std::min(view.LineCount(), countedLines_ + kLinesPerStep);
    if (pattern_ && countedLines_ < end) {
        // Matches starting before the current one give its number: with 7 of them and 30 in all,
        // the label reads "8 of 30".
        find::ForEachMatch(view, *pattern_, view.LineStart(countedLines_), end,
                           [&](const find::Match& match) {
                               ++total_;
                               if (RangeOf(view, match).from < currentFrom_) ++before_;
                               return true;
                           });
    }
    countedLines_ = end;
    // Counting ends at the last line; the timer stops and the final figure replaces the progress.
    if (end >= view.LineCount()) {
        work_->stop();
        counting_ = false;
        ShowResult();
    } else {
        ShowProgress(tr("Counting"));
    }
}

void FindBar::ShowProgress(const QString& what) {
    constexpr qint64 kQuietMs = 300;
    // Steps ending within 300 ms of the start show no progress, so short counts do not flicker.
    if (started_.elapsed() < kQuietMs) return;
    // At least 1 keeps an empty text from dividing by zero; 40,000 of 100,000 lines shows 40%.
    const auto lines = std::max<core::Offset>(1, editor_->view().LineCount());
    result_->setText(tr("%1... %2% (Escape cancels)").arg(what).arg(countedLines_ * 100 / lines));
}

void FindBar::ShowResult() {
    QString text;
    // A compile error comes first, then an empty label without a pattern, then counting, then the
    // figures.
    if (!error_.isEmpty()) {
        text = error_;
    } else if (pattern_ == nullptr) {
        text.clear();
    } else if (counting_) {
        text = tr("Counting...");
    } else if (total_ == 0) {
        text = tr("No matches");
    } else if (currentFrom_ >= 0) {
        text = tr("%1 of %2").arg(GroupedNumber(before_ + 1), GroupedNumber(total_));
    } else {
        text = total_ == 1 ? tr("1 match") : tr("%1 matches").arg(GroupedNumber(total_));
    }
    // A wrap note goes before the result, so both show at once.
    if (!note_.isEmpty()) text = note_ + QStringLiteral(" ") + text;
    result_->setText(text);
}
