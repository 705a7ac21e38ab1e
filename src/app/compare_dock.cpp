/*
 * Builds the Differences dock. It compares the caret's message, or the whole text, with a file,
 * the clipboard, or another message of the same text chosen by number, and lists each difference
 * with its path, standard name and both values. Compare reads the key and ignore paths and fills
 * rows_ through CompareWithNumber, or through LoadOther and ComparePairs. Fill then writes the
 * table and Mark highlights both sides. Level records the message pair shown and its aligned
 * segments, so that KeepLevel can scroll one side after the other; leveling_ stops the two scroll
 * handlers from echoing each other.
 */
#include "compare_dock.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "definitions/hl7_describe.h"
#include "editor/message_editor.h"
#include "error/error.h"
#include "hl7/hl7_message.h"
#include "hl7/message_pairing.h"
#include "hl7/one_line_value.h"
#include "io/encoding_detector.h"
#include "io/message_file.h"
#include "range_highlights.h"
#include "reported.h"
#include "views/view_messages.h"

namespace core = segvane::core;
using segvane::editor::MessageEditor;

namespace {

// Table columns in display order; kColumns sizes the table and Fill's cell array.
enum Column { kPair, kPath, kName, kLeft, kRight, kColumns };

const QColor kDifferenceColour(255, 120, 120, 110);

// The messages of a view one after another, as a stream that core's pairing reads, and where
// each stands in the stream and in the view.
struct ViewStream {
    // The messages appended, each ending in a line terminator.
    std::string bytes;
    // byteStarts and viewStarts run in parallel and ascend: entry i holds the same message's start
    // in the stream and in the view.
    std::vector<std::uint64_t> byteStarts;
    std::vector<core::Offset> viewStarts;

    explicit ViewStream(const core::MessageView& view) {
        std::optional<core::Offset> start = core::MessageStart(view, 0);
        // Offset 0 may hold no message start, so the scan begins at the first message after it.
        if (!start) start = core::NextMessage(view, 0);
        for (; start; start = core::NextMessage(view, *start)) {
            const auto message = core::ViewMessage::Around(view, *start);
            // An offset where no message can be built adds nothing, so the two start lists stay
            // paired.
            if (!message) continue;
            // Recorded before appending. For example, a 30-byte first message without a terminator
            // gets one added, so the next message starts at 31.
            byteStarts.push_back(bytes.size());
            viewStarts.push_back(*start);
            bytes.append(message->Bytes());
            // The text's last line may end without a terminator; the next message needs one.
            if (!bytes.empty() && bytes.back() != '\r' && bytes.back() != '\n') bytes += '\r';
        }
    }

    // The view's message that starts at a byte of the stream.
    std::optional<core::ViewMessage> MessageAt(const core::MessageView& view,
                                               std::uint64_t byte) const {
        // The first start past byte; the one before it is the message holding byte. With starts 0
        // and 31, byte 40 gives index 1, and so does byte 31.
        const auto after = std::upper_bound(byteStarts.begin(), byteStarts.end(), byte);
        // Only reached when no start is at or before byte, as with an empty stream.
        if (after == byteStarts.begin()) return std::nullopt;
        return core::ViewMessage::Around(view, viewStarts[after - byteStarts.begin() - 1]);
    }

    // Where the message starting at a view offset starts in the stream.
    std::optional<std::uint64_t> ByteOf(core::Offset viewStart) const {
        // Matches exact message starts only; any other offset gives nothing.
        const auto at = std::find(viewStarts.begin(), viewStarts.end(), viewStart);
        if (at == viewStarts.end()) return std::nullopt;
        return byteStarts[at - viewStarts.begin()];
    }
};

// Where the n-th message of the view starts.
std::optional<core::Offset> NthMessage(const core::MessageView& view, std::uint64_t n) {
    std::optional<core::Offset> start = core::MessageStart(view, 0);
    if (!start) start = core::NextMessage(view, 0);
    // Counting from 1, so n of 0 or 1 gives the first message; n of 3 steps twice. A number past
    // the last message ends in nothing.
    for (std::uint64_t i = 1; start && i < n; ++i) start = core::NextMessage(view, *start);
    return start;
}

// The standard's name of the element at a path, in the message's version; empty when unknown.
QString NameOf(const core::Path& path, const std::string& version) {
    core::Path plain = path;
    // Occurrence and repetition are cleared, so the lookup is by the element alone.
    plain.occurrence = plain.repetition = 0;
    const core::DescribedLines described = core::Describe(version, core::FormatPath(plain));
    if (described.lines.empty()) return {};
    const std::string& first = described.lines.front();
    // Field 0 means the path names a whole segment.
    if (plain.field == 0) return QString::fromStdString(first);  // a segment: its name alone
    const std::size_t tab = first.find('\t');
    // Otherwise the name is the second tab-separated column. With no second tab, end is npos and
    // substr clamps to the line's end.
    const std::size_t end = first.find('\t', tab + 1);
    return tab == std::string::npos ? QString()
                                    : QString::fromStdString(first.substr(tab + 1, end - tab - 1));
}

QString OneLine(const std::string& value) {
    return QString::fromStdString(core::OneLineValue(value));
}

}  // namespace

CompareDock::CompareDock(QMainWindow* window, MessageEditor* editor, QMenu* tools)
    : QDockWidget(tr("Differences"), window),
      editor_(editor),
      other_(new MessageEditor),
      source_(new QComboBox),
      scope_(new QComboBox),
      target_(new QLineEdit),
      key_(new QLineEdit),
      ignore_(new QLineEdit),
      status_(new QLabel),
      table_(new QTableWidget(0, kColumns)),
      marksHere_(new RangeHighlights(editor, kDifferenceColour)),
      marksThere_(new RangeHighlights(other_, kDifferenceColour)) {
    // The objectName lets QMainWindow::saveState and restoreState recognise this dock.
    setObjectName(QStringLiteral("differencesDock"));
    marksHere_->setObjectName(QStringLiteral("differenceMarks"));
    marksThere_->setObjectName(QStringLiteral("differenceMarks"));
    other_->setObjectName(QStringLiteral("compareOther"));
    // The other side only shows text to compare against; edits there would desynchronise the rows'
    // offsets.
    other_->setReadOnly(true);
    source_->setObjectName(QStringLiteral("compareSource"));
    // Compare and LoadOther cast the current index to Source, so these positions are what Source's
    // values are matched against.
    source_->addItems({tr("File"), tr("Message of this file"), tr("Clipboard")});
    scope_->setObjectName(QStringLiteral("compareScope"));
    // The index is cast to Scope in Compare, in this order.
    scope_->addItems({tr("Message at the caret"), tr("Whole text")});
    target_->setObjectName(QStringLiteral("compareTarget"));
    target_->setPlaceholderText(tr("file, or message number"));
    key_->setObjectName(QStringLiteral("compareKey"));
    key_->setPlaceholderText(tr("MSH-10"));
    ignore_->setObjectName(QStringLiteral("compareIgnore"));
    ignore_->setPlaceholderText(tr("MSH-7,MSH-10"));
    status_->setObjectName(QStringLiteral("compareStatus"));
    table_->setObjectName(QStringLiteral("differencesTable"));
    table_->setHorizontalHeaderLabels(
        {tr("Pair"), tr("Path"), tr("Name"), tr("This"), tr("Other")});
    // Fill shows this column only for whole-text comparisons, where rows come from many pairs.
    table_->setColumnHidden(kPair, true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTabKeyNavigation(false);  // Tab moves on; the arrows move within
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    auto* compare = new QPushButton(tr("Compare"));
    compare->setObjectName(QStringLiteral("compareRun"));

    auto* form = new QFormLayout;
    form->addRow(tr("Compare:"), scope_);
    form->addRow(tr("With:"), source_);
    form->addRow(tr("File or number:"), target_);
    form->addRow(tr("Key:"), key_);
    form->addRow(tr("Ignore:"), ignore_);
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(table_);
    splitter->addWidget(other_);
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(form);
    layout->addWidget(compare);
    layout->addWidget(status_);
    layout->addWidget(splitter, 1);
    setWidget(panel);
    window->addDockWidget(Qt::RightDockWidgetArea, this);
    // Stays hidden until Tools > Compare... shows it.
    hide();

    QAction* open = tools->addAction(tr("&Compare..."));
    open->setObjectName(QStringLiteral("Compare1"));
    QAction* next = tools->addAction(tr("&Next Difference"));
    next->setObjectName(QStringLiteral("NextDifference1"));
    next->setShortcut(Qt::Key_F7);
    QAction* previous = tools->addAction(tr("&Previous Difference"));
    previous->setObjectName(QStringLiteral("PreviousDifference1"));
    previous->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F7));

    connect(open, &QAction::triggered, this, [this] {
        show();
        raise();
        target_->setFocus();
    });
    connect(next, &QAction::triggered, this, Reported(this, [this] { Step(1); }));
    connect(previous, &QAction::triggered, this, Reported(this, [this] { Step(-1); }));
    connect(compare, &QPushButton::clicked, this, Reported(this, &CompareDock::Compare));
    for (QLineEdit* field : {target_, key_, ignore_}) {
        connect(field, &QLineEdit::returnPressed, this, Reported(this, &CompareDock::Compare));
    }
    // currentCellChanged passes the new row first; the other arguments are not needed.
    connect(table_, &QTableWidget::currentCellChanged, this, [this](int row) { ShowRow(row); });
    connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { KeepLevel(true); });
    connect(other_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { KeepLevel(false); });
    // Edited, or another file opened: the marks and the pairs no longer stand on the segments.
    const auto stale = [this] {
        hereStale_ = true;
        left_.reset();
        aligned_.clear();
        marksHere_->SetRanges({});
    };
    connect(editor, &MessageEditor::textChanged, this, stale);
    connect(editor, &MessageEditor::viewReplaced, this, stale);
}

// Fill writes the count into status_ first; setting why afterwards replaces it, so the order
// matters.
void CompareDock::Fail(const QString& why) {
    rows_.clear();
    Fill();
    status_->setText(why);
}

void CompareDock::Mark() {
    std::vector<std::pair<core::Offset, core::Offset>> here, there;
    for (const Row& row : rows_) {
        // Rows with no message on a side carry an empty {0,0} range and get no mark. The editor
        // side is left bare once stale.
        if (!hereStale_ && row.here.first != row.here.second) here.push_back(row.here);
        if (row.there.first != row.there.second) there.push_back(row.there);
    }
    marksHere_->SetRanges(std::move(here));
    marksThere_->SetRanges(std::move(there));
}

void CompareDock::Fill() {
    table_->setColumnHidden(kPair, !whole_);
    table_->setRowCount(static_cast<int>(rows_.size()));
    std::string version;
    for (int row = 0; row < table_->rowCount(); ++row) {
        const Row& r = rows_[static_cast<std::size_t>(row)];
        const core::Difference& d = r.difference;
        // Rows of one message are adjacent, so its MSH-12 version is read once, at the first of
        // them. Rows without a message here keep the previous version.
        if (r.hereMessage &&
            (row == 0 || r.hereMessage != rows_[static_cast<std::size_t>(row) - 1].hereMessage)) {
            const auto message = core::ViewMessage::Around(editor_->view(), *r.hereMessage);
            const core::Message left(message ? message->Bytes() : std::string_view());
            version = left.Value(left.Select(core::ParsePath("MSH-12").path));
        }
        const QString cells[kColumns] = {
            QString::fromStdString(r.pair), QString::fromStdString(core::FormatPath(d.path)),
            NameOf(d.path, version), OneLine(d.left), OneLine(d.right)};
        for (int column = 0; column < kColumns; ++column) {
            table_->setItem(row, column, new QTableWidgetItem(cells[column]));
        }
    }
    // %n picks the plural form from the row count.
    status_->setText(tr("%n difference(s)", nullptr, table_->rowCount()));
    Mark();
}

void CompareDock::AddRows(const std::string& pair, const std::vector<core::Difference>& found,
                          const std::optional<core::ViewMessage>& here,
                          const std::optional<core::ViewMessage>& there) {
    // Maps a difference's byte range inside the message to offsets in that message's view. With no
    // message, the empty pair that Mark skips.
    const auto place = [](const std::optional<core::ViewMessage>& message, core::ByteRange range) {
        if (!message) return std::pair<core::Offset, core::Offset>{};
        return std::pair{message->OffsetOf(range.begin), message->OffsetOf(range.end)};
    };
    for (const core::Difference& d : found) {
        rows_.push_back({pair, d, here ? std::optional(here->Start()) : std::nullopt,
                         there ? std::optional(there->Start()) : std::nullopt,
                         place(here, d.leftRange), place(there, d.rightRange)});
    }
}

// aligned_ holds pairs of byte positions in the left and right message where matching segments
// begin. It stays empty unless both messages exist, and KeepLevel then does nothing.
void CompareDock::Level(const std::optional<core::ViewMessage>& here,
                        const std::optional<core::ViewMessage>& there) {
    left_ = here;
    right_ = there;
    aligned_.clear();
    if (left_ && right_) {
        aligned_ =
            core::AlignedSegments(core::Message(left_->Bytes()), core::Message(right_->Bytes()));
    }
}

bool CompareDock::LoadOther() {
    QByteArray bytes;
    if (static_cast<Source>(source_->currentIndex()) == Source::File) {
        // The typed path, trimmed; a failure to open ends the comparison with the reason shown.
        QFile file(target_->text().trimmed());
        if (!file.open(QIODevice::ReadOnly)) {
            Fail(tr("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
            return false;
        }
        bytes = file.readAll();
    } else {
        // The clipboard's text, as UTF-8 bytes.
        bytes = QGuiApplication::clipboard()->text().toUtf8();
    }
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    other_->setLines(core::SplitMessageFile(text));
    other_->setEncoding(core::DetectEncoding(text));
    return true;
}

bool CompareDock::CompareWithNumber(const core::DiffOptions& options) {
    const core::MessageView& view = editor_->view();
    // The message around the caret, or the one selected from.
    const auto here = core::ViewMessage::Around(view, editor_->selStart());
    bool ok = false;
    const qulonglong wanted = target_->text().trimmed().toULongLong(&ok);
    // A number that does not parse gives no message. 0 and 1 both give the first message, as in
    // NthMessage.
    const std::optional<core::Offset> start = ok ? NthMessage(view, wanted) : std::nullopt;
    const auto there = start ? core::ViewMessage::Around(view, *start) : std::nullopt;
    if (!here || !there) {
        Fail(!here ? tr("The caret stands in no message.")
                   : tr("This file has no message %1.").arg(target_->text().trimmed()));
        return false;
    }
    const std::string bytes(there->Bytes());
    other_->setLines(core::SplitMessageFile(bytes));
    other_->setEncoding(core::DetectEncoding(bytes));
    // The copy shown in other_ supplies the offsets on the other side, so marks and selection land
    // there, not in the editor.
    const auto shown = core::ViewMessage::Around(other_->view(), 0);
    // The pair label is empty; only whole-text comparisons show labels.
    AddRows({}, core::Differences(core::Message(here->Bytes()), core::Message(bytes), options),
            here, shown);
    Level(here, shown);
    return true;
}

bool CompareDock::ComparePairs(const std::vector<core::Path>& keys,
                               const core::DiffOptions& options,
                               std::optional<core::Offset> caretMessage) {
    const core::MessageView& hereView = editor_->view();
    const core::MessageView& thereView = other_->view();
    // Both texts are flattened, so the pairing sees plain byte streams and its offsets map back
    // through MessageAt.
    const ViewStream here(hereView), there(thereView);
    std::optional<std::uint64_t> caretByte;
    if (caretMessage) {
        // The caret message must be a start the stream recorded, or nothing can pair with it.
        caretByte = here.ByteOf(*caretMessage);
        if (!caretByte) {
            Fail(tr("The caret stands in no message."));
            return false;
        }
    }
    core::MessageDiff diff(options);
    std::vector<core::Difference> found;
    bool paired = false;
    std::string lone;  // the caret message's pair when it has no partner
    const core::PairingResult result =
        core::PairTexts(here.bytes, there.bytes, keys, [&](const core::MessagePair& pair) {
            // With a caret message, every pair except the one whose left side starts at the caret
            // message is skipped.
            if (caretByte && (pair.left == nullptr || pair.leftOffset != *caretByte)) return;
            const auto l = pair.left ? here.MessageAt(hereView, pair.leftOffset) : std::nullopt;
            const auto r = pair.right ? there.MessageAt(thereView, pair.rightOffset) : std::nullopt;
            // found is reused for each pair, so it is cleared before collecting.
            found.clear();
            if (pair.left != nullptr && pair.right != nullptr) {
                diff.Compare(*pair.left, *pair.right,
                             [&found](const core::Difference& d) { found.push_back(d); });
            } else if (caretByte) {
                // The caret message has no partner; its label is kept for the failure message, and
                // paired stays false.
                lone = pair.label;
                return;
            } else {
                // In whole-text scope, a message without a partner becomes one row, flagged by
                // which side holds it.
                found.push_back(pair.left ? core::LoneMessage(*pair.left, true)
                                          : core::LoneMessage(*pair.right, false));
            }
            paired = true;
            AddRows(pair.label, found, l, r);
            // In caret scope there is one pair, levelled now so scrolling follows at once.
            if (caretByte) Level(l, r);
        });
    // Read errors on either side are checked only after the pairing has run.
    if (!result.left || !result.right) {
        const core::Error& error = !result.left ? result.left.error() : result.right.error();
        Fail(tr("Cannot read the texts: %1").arg(QString::fromLocal8Bit(core::Reason(error))));
        return false;
    }
    if (caretByte && !paired) {
        Fail(keys.empty()
                 ? tr("The other side has no message %1.").arg(QString::fromStdString(lone))
                 : tr("The other side has no message with the key %1.")
                       .arg(QString::fromStdString(lone)));
        return false;
    }
    // Whole text: nothing is levelled until ShowRow picks a row's pair.
    if (!caretByte) Level(std::nullopt, std::nullopt);
    return true;
}

void CompareDock::Compare() {
    std::vector<core::Path> keys;
    core::DiffOptions options;
    // Both lists parse the same way; a non-empty error string names the bad path and stops the
    // comparison.
    for (const auto& [field, paths, what] :
         {std::tuple{key_, &keys, tr("key")}, std::tuple{ignore_, &options.ignore, tr("ignore")}}) {
        const QString text = field->text().trimmed();
        if (text.isEmpty()) continue;
        const std::string error = core::ReadPathList(text.toStdString(), *paths);
        if (!error.empty()) {
            Fail(tr("Bad %1 path %2").arg(what, QString::fromStdString(error)));
            return;
        }
    }
    rows_.clear();
    // A fresh comparison stands on the current text again.
    hereStale_ = false;
    whole_ = static_cast<Scope>(scope_->currentIndex()) == Scope::Whole;
    const bool whole = whole_;
    if (static_cast<Source>(source_->currentIndex()) == Source::Message) {
        // Numbers name messages of this text, so only the caret scope can use them.
        if (whole) {
            Fail(tr("The whole text compares with a file or the clipboard."));
            return;
        }
        if (!CompareWithNumber(options)) return;
    } else {
        std::optional<core::Offset> caret;
        if (!whole) {
            // The caret message is where the message around selStart begins.
            caret = core::MessageStart(editor_->view(), editor_->selStart());
            if (!caret) {
                Fail(tr("The caret stands in no message."));
                return;
            }
        }
        if (!LoadOther() || !ComparePairs(keys, options, caret)) return;
    }
    Fill();
    if (!whole_ && right_) {
        // The other text opens at the caret message's partner.
        leveling_ = true;
        other_->verticalScrollBar()->setValue(
            static_cast<int>(other_->view().LineOfOffset(right_->Start())));
        leveling_ = false;
    }
}

void CompareDock::ShowRow(int row) {
    // currentCellChanged passes -1 when no cell is current, as after the table is emptied.
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return;
    const Row& r = rows_[static_cast<std::size_t>(row)];
    // Whole text: each row may come from another pair, so that pair is levelled. In caret scope,
    // Compare already levelled it.
    if (whole_ && !hereStale_) {
        Level(r.hereMessage ? core::ViewMessage::Around(editor_->view(), *r.hereMessage)
                            : std::nullopt,
              r.thereMessage ? core::ViewMessage::Around(other_->view(), *r.thereMessage)
                             : std::nullopt);
    }
    if (!hereStale_ && r.hereMessage) editor_->select(r.here.first, r.here.second);
    if (r.thereMessage) other_->select(r.there.first, r.there.second);
}

void CompareDock::KeepLevel(bool fromHere) {
    if (leveling_ || !left_ || !right_ || aligned_.empty()) return;
    MessageEditor* from = fromHere ? editor_ : other_;
    MessageEditor* to = fromHere ? other_ : editor_;
    const core::ViewMessage& source = fromHere ? *left_ : *right_;
    const core::ViewMessage& target = fromHere ? *right_ : *left_;
    const core::Offset top = from->view().LineStart(from->firstVisibleLine());
    // When the top line lies outside the levelled message, the other side is left where it is.
    if (!source.Holds(top)) return;
    // The last pair that starts at or before the top line on the scrolled side.
    const std::size_t byte = source.ByteOf(top);
    std::size_t there = fromHere ? aligned_.front().second : aligned_.front().first;
    // The loop stops at the first pair past byte, so it takes the pairs in ascending order on the
    // scrolled side. With pairs (0,0), (40,52) and (90,110) and a left top at byte 60, the right
    // side scrolls to its byte 52.
    for (const auto& [left, right] : aligned_) {
        if ((fromHere ? left : right) > byte) break;
        there = fromHere ? right : left;
    }
    leveling_ = true;
    to->verticalScrollBar()->setValue(
        static_cast<int>(to->view().LineOfOffset(target.OffsetOf(there))));
    leveling_ = false;
}

void CompareDock::Step(int by) {
    const int rows = table_->rowCount();
    if (rows == 0) return;
    const int current = table_->currentRow();
    // Wraps around. With 5 rows, row 4 plus 1 gives 0, and row 0 minus 1 gives 4. With no current
    // row, forward starts at the first and back at the last.
    const int row = current < 0 ? (by > 0 ? 0 : rows - 1) : (current + by + rows) % rows;
    table_->setCurrentCell(row, 0);
    // Called directly, because setting the row that is already current emits no
    // currentCellChanged.
    ShowRow(row);
}
