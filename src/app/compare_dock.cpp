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

#include "io/encoding_detector.h"
#include "definitions/hl7_describe.h"
#include "hl7/hl7_message.h"
#include "io/message_file.h"
#include "hl7/message_pairing.h"
#include "hl7/one_line_value.h"
#include "views/view_messages.h"
#include "editor/message_editor.h"
#include "range_highlights.h"

namespace core = segvane::core;
using segvane::editor::MessageEditor;

namespace {

enum Column { kPath, kName, kLeft, kRight, kColumns };

// The window's Tools menu, made before Help when the window has none yet.
QMenu* ToolsMenu(QMainWindow* window) {
    if (auto* menu = window->findChild<QMenu*>(QStringLiteral("Tools1"))) return menu;
    QMenuBar* bar = window->menuBar();
    auto* menu = new QMenu(QObject::tr("&Tools"), bar);
    menu->setObjectName(QStringLiteral("Tools1"));
    QAction* help = nullptr;
    for (QAction* action : bar->actions()) {
        if (action->menu() != nullptr && action->menu()->objectName() == QLatin1String("Help1")) {
            help = action;
        }
    }
    bar->insertMenu(help, menu);
    return menu;
}

// The number of the message that starts at `start` among the view's messages.
std::uint64_t MessageNumber(const core::MessageView& view, core::Offset start) {
    std::uint64_t number = 1;
    for (auto before = core::PreviousMessage(view, start); before;
         before = core::PreviousMessage(view, *before)) {
        ++number;
    }
    return number;
}

// Where the n-th message of the view starts.
std::optional<core::Offset> NthMessage(const core::MessageView& view, std::uint64_t n) {
    std::optional<core::Offset> start = core::MessageStart(view, 0);
    if (!start) start = core::NextMessage(view, 0);
    for (std::uint64_t i = 1; start && i < n; ++i) start = core::NextMessage(view, *start);
    return start;
}

// The standard's name of the element at a path, in the message's version; empty when unknown.
QString NameOf(const core::Path& path, const std::string& version) {
    core::Path plain = path;
    plain.occurrence = plain.repetition = 0;
    const core::DescribedLines described = core::Describe(version, core::FormatPath(plain));
    if (described.lines.empty()) return {};
    const std::string& first = described.lines.front();
    if (plain.field == 0) return QString::fromStdString(first);  // a segment: its name alone
    const std::size_t tab = first.find('\t');
    const std::size_t end = first.find('\t', tab + 1);
    return tab == std::string::npos ? QString()
                                    : QString::fromStdString(first.substr(tab + 1, end - tab - 1));
}

QString OneLine(const std::string& value) {
    return QString::fromStdString(core::OneLineValue(value));
}

}  // namespace

CompareDock::CompareDock(QMainWindow* window, MessageEditor* editor)
    : QDockWidget(tr("Differences"), window),
      editor_(editor),
      other_(new MessageEditor),
      source_(new QComboBox),
      target_(new QLineEdit),
      key_(new QLineEdit),
      ignore_(new QLineEdit),
      status_(new QLabel),
      table_(new QTableWidget(0, kColumns)),
      marksHere_(new RangeHighlights(editor)),
      marksThere_(new RangeHighlights(other_)) {
    setObjectName(QStringLiteral("differencesDock"));
    other_->setObjectName(QStringLiteral("compareOther"));
    other_->setReadOnly(true);
    source_->setObjectName(QStringLiteral("compareSource"));
    source_->addItems({tr("File"), tr("Message of this file"), tr("Clipboard")});
    target_->setObjectName(QStringLiteral("compareTarget"));
    target_->setPlaceholderText(tr("file, or message number"));
    key_->setObjectName(QStringLiteral("compareKey"));
    key_->setPlaceholderText(tr("MSH-10"));
    ignore_->setObjectName(QStringLiteral("compareIgnore"));
    ignore_->setPlaceholderText(tr("MSH-7,MSH-10"));
    status_->setObjectName(QStringLiteral("compareStatus"));
    table_->setObjectName(QStringLiteral("differencesTable"));
    table_->setHorizontalHeaderLabels({tr("Path"), tr("Name"), tr("This"), tr("Other")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    auto* compare = new QPushButton(tr("Compare"));
    compare->setObjectName(QStringLiteral("compareRun"));

    auto* form = new QFormLayout;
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
    hide();

    QMenu* tools = ToolsMenu(window);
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
    connect(next, &QAction::triggered, this, [this] { Step(1); });
    connect(previous, &QAction::triggered, this, [this] { Step(-1); });
    connect(compare, &QPushButton::clicked, this, &CompareDock::Compare);
    for (QLineEdit* field : {target_, key_, ignore_}) {
        connect(field, &QLineEdit::returnPressed, this, &CompareDock::Compare);
    }
    connect(table_, &QTableWidget::currentCellChanged, this, [this](int row) { ShowRow(row); });
    connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { KeepLevel(true); });
    connect(other_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { KeepLevel(false); });
    // Edited, or another file opened: the marks and the pairs no longer stand on the segments.
    const auto stale = [this] {
        left_.reset();
        aligned_.clear();
        marksHere_->SetRanges({});
    };
    connect(editor, &MessageEditor::textEdited, this, stale);
    connect(editor, &MessageEditor::viewReplaced, this, stale);
}

void CompareDock::Fail(const QString& why) {
    status_->setText(why);
    table_->setRowCount(0);
    differences_.clear();
    Mark();
}

void CompareDock::Mark() {
    std::vector<std::pair<core::Offset, core::Offset>> here, there;
    for (const core::Difference& d : differences_) {
        if (left_ && !d.leftRange.empty()) {
            here.emplace_back(left_->OffsetOf(d.leftRange.begin), left_->OffsetOf(d.leftRange.end));
        }
        if (right_ && !d.rightRange.empty()) {
            there.emplace_back(right_->OffsetOf(d.rightRange.begin),
                               right_->OffsetOf(d.rightRange.end));
        }
    }
    marksHere_->SetRanges(std::move(here));
    marksThere_->SetRanges(std::move(there));
}

std::optional<std::string> CompareDock::OtherMessage(const core::ViewMessage& here,
                                                     const std::vector<core::Path>& keys) {
    const core::MessageView& view = editor_->view();
    const std::uint64_t number = MessageNumber(view, here.Start());
    const std::string key = core::MessageKey(core::Message(here.Bytes()), keys);
    const auto source = static_cast<Source>(source_->currentIndex());
    if (source == Source::Message) {
        bool ok = false;
        const qulonglong wanted = target_->text().trimmed().toULongLong(&ok);
        const std::optional<core::Offset> start = ok ? NthMessage(view, wanted) : std::nullopt;
        const auto there = start ? core::ViewMessage::Around(view, *start) : std::nullopt;
        if (!there) {
            Fail(tr("This file has no message %1.").arg(target_->text().trimmed()));
            return std::nullopt;
        }
        return std::string(there->Bytes());
    }
    QByteArray bytes;
    if (source == Source::File) {
        QFile file(target_->text().trimmed());
        if (!file.open(QIODevice::ReadOnly)) {
            Fail(tr("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
            return std::nullopt;
        }
        bytes = file.readAll();
    } else {
        bytes = QGuiApplication::clipboard()->text().toUtf8();
    }
    std::optional<std::string> found = core::PartnerMessage(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), number, keys,
        key);
    if (!found) {
        Fail(keys.empty() ? tr("The other side has no message %1.").arg(number)
                          : tr("The other side has no message with the key %1.")
                                .arg(QString::fromStdString(key)));
    }
    return found;
}

void CompareDock::Compare() {
    std::vector<core::Path> keys;
    core::DiffOptions options;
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
    left_ = core::ViewMessage::Around(editor_->view(), editor_->selStart());
    if (!left_) {
        Fail(tr("The caret stands in no message."));
        return;
    }
    const std::optional<std::string> other = OtherMessage(*left_, keys);
    if (!other) return;
    other_->setLines(core::SplitMessageFile(*other));
    other_->setEncoding(core::DetectEncoding(*other));
    right_ = core::ViewMessage::Around(other_->view(), 0);

    const core::Message left(left_->Bytes());
    const core::Message right(right_ ? right_->Bytes() : std::string_view());
    differences_ = core::Differences(left, right, options);
    aligned_ = core::AlignedSegments(left, right);
    const std::string version = left.Value(left.Select(core::ParsePath("MSH-12").path));
    table_->setRowCount(static_cast<int>(differences_.size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
        const core::Difference& d = differences_[static_cast<std::size_t>(row)];
        const QString cells[kColumns] = {QString::fromStdString(core::FormatPath(d.path)),
                                         NameOf(d.path, version), OneLine(d.left),
                                         OneLine(d.right)};
        for (int column = 0; column < kColumns; ++column) {
            table_->setItem(row, column, new QTableWidgetItem(cells[column]));
        }
    }
    status_->setText(tr("%n difference(s)", nullptr, table_->rowCount()));
    Mark();
}

void CompareDock::ShowRow(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= differences_.size() || !left_) return;
    const core::Difference& d = differences_[static_cast<std::size_t>(row)];
    const auto select = [](MessageEditor* editor, const core::ViewMessage& message,
                           core::ByteRange range) {
        editor->select(message.OffsetOf(range.begin), message.OffsetOf(range.end));
    };
    select(editor_, *left_, d.leftRange);
    if (right_) select(other_, *right_, d.rightRange);
}

void CompareDock::KeepLevel(bool fromHere) {
    if (leveling_ || !left_ || !right_ || aligned_.empty()) return;
    MessageEditor* from = fromHere ? editor_ : other_;
    MessageEditor* to = fromHere ? other_ : editor_;
    const core::ViewMessage& source = fromHere ? *left_ : *right_;
    const core::ViewMessage& target = fromHere ? *right_ : *left_;
    const core::Offset top = from->view().LineStart(from->firstVisibleLine());
    if (!source.Holds(top)) return;
    // The last pair that starts at or before the top line on the scrolled side.
    const std::size_t byte = source.ByteOf(top);
    std::size_t there = fromHere ? aligned_.front().second : aligned_.front().first;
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
    const int row = current < 0 ? (by > 0 ? 0 : rows - 1) : (current + by + rows) % rows;
    table_->setCurrentCell(row, 0);
    ShowRow(row);
}
