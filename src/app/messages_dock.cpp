/*
 * Hosts the message list in a dock: a filter field, a status row with Stop and Export buttons, and
 * a table over MessagesModel. Pressing Return in the filter restarts the model. A zero-interval
 * timer then calls BuildSome, which steps the model and shows progress until it is done. Edits are
 * applied to the model in place when the list is visible and complete; otherwise the list is
 * marked stale and rebuilt when next shown. The table's current row tracks the caret, and choosing
 * a row moves the caret to that message.
 */
#include "messages_dock.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "compact_table.h"
#include "editor/message_editor.h"
#include "grouped_number.h"
#include "messages_model.h"
#include "reported.h"

using segvane::app::GroupedNumber;
using segvane::app::MakeCompact;

namespace core = segvane::core;
using segvane::editor::MessageEditor;

MessagesDock::MessagesDock(QMainWindow* window, MessageEditor* editor, QMenu* viewMenu)
    : QDockWidget(tr("Messages"), window),
      editor_(editor),
      model_(new MessagesModel(editor->view(), this)),
      filter_(new QLineEdit),
      status_(new QLabel),
      stop_(new QPushButton(tr("Stop"))),
      export_(new QPushButton(tr("E&xport..."))),
      saveDialog_([](QWidget* parent) -> std::optional<QString> {
          // Default save dialog: a cancelled dialog, or one with no file selected, gives nothing.
          QFileDialog dialog(parent, tr("Export Messages"), QString(),
                             tr("CSV files (*.csv);;All files (*)"));
          dialog.setAcceptMode(QFileDialog::AcceptSave);
          // A name typed without an extension still makes a .csv file.
          dialog.setDefaultSuffix(QStringLiteral("csv"));
          if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
              return std::nullopt;
          }
          return dialog.selectedFiles().first();
      }),
      table_(new QTableView),
      work_(new QTimer(this)) {
    setObjectName(QStringLiteral("messagesDock"));
    filter_->setObjectName(QStringLiteral("messagesFilter"));
    filter_->setPlaceholderText(tr("MSH-9.1=ADT AND PID-8!=F"));
    status_->setObjectName(QStringLiteral("messagesStatus"));
    stop_->setObjectName(QStringLiteral("messagesStop"));
    export_->setObjectName(QStringLiteral("messagesExport"));
    export_->setToolTip(tr("Write the listed messages' columns to a CSV file"));
    table_->setObjectName(QStringLiteral("messagesTable"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTabKeyNavigation(false);  // Tab moves on; the arrows move within
    table_->verticalHeader()->hide();
    MakeCompact(table_);

    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(filter_);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(status_, 1);
    statusRow->addWidget(stop_);
    statusRow->addWidget(export_);
    layout->addLayout(statusRow);
    layout->addWidget(table_);
    setWidget(panel);
    // Starts hidden with no list built. Showing it through the View menu's toggle starts the first
    // build through visibilityChanged, since stale_ starts true.
    window->addDockWidget(Qt::RightDockWidgetArea, this);
    hide();
    viewMenu->addAction(toggleViewAction());
    toggleViewAction()->setText(tr("&Messages"));
    // Stop is shown only while a build is running.
    stop_->hide();

    // Zero interval: BuildSome runs whenever the event loop is idle, so input is handled between
    // steps.
    work_->setInterval(0);
    connect(work_, &QTimer::timeout, this, &MessagesDock::BuildSome);
    connect(stop_, &QPushButton::clicked, this, Reported(this, &MessagesDock::Stop));
    connect(export_, &QPushButton::clicked, this, Reported(this, &MessagesDock::Export));
    connect(filter_, &QLineEdit::returnPressed, this, Reported(this, &MessagesDock::Restart));
    connect(table_, &QAbstractItemView::activated, this, Reported(this, &MessagesDock::ShowRow));
    connect(table_, &QAbstractItemView::clicked, this, Reported(this, &MessagesDock::ShowRow));
    // A double click takes the user to the message, into the editor.
    connect(table_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        ShowRow(index);
        editor_->setFocus();
    });
    // Showing the dock for the first time, or after changes made while it was hidden, rebuilds the
    // list.
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && stale_) Restart();
    });
    // Another file opened: the rows are listed again; an edit: the messages it reaches.
    const auto listAgain = [this] {
        // While the dock is hidden only the flag is set; the rebuild waits until it is shown.
        stale_ = true;
        if (isVisible()) Restart();
    };
    connect(editor, &MessageEditor::viewReplaced, this, listAgain);
    connect(editor, &MessageEditor::textChanged, this,
            [this, listAgain](const core::TextChange& change) {
                // The model's Update refuses while its index is incomplete. Then, or when the dock
                // is hidden or the list is already stale, the list is rebuilt or marked stale.
                // Otherwise the rows were patched and only the count needs showing, unless a
                // running build will show it.
                if (!isVisible() || stale_ || !model_->Update(change)) return listAgain();
                if (!work_->isActive()) ShowCount();
            });
    // The values shown are read in the editor's encoding.
    connect(editor, &MessageEditor::encodingChanged, table_->viewport(),
            qOverload<>(&QWidget::update));
    connect(editor, &MessageEditor::caretMoved, this, &MessagesDock::FollowCaret);
}

void MessagesDock::ShowCount() {
    status_->setText(tr("%1 message(s)").arg(GroupedNumber(model_->rowCount())));
}

void MessagesDock::Restart() {
    QString error;
    // A filter that does not parse stops any build and shows the error, leaving the table and
    // stale_ as they were.
    if (!model_->Restart(filter_->text(), error)) {
        work_->stop();
        stop_->hide();
        status_->setText(error);
        return;
    }
    stale_ = false;
    started_.start();
    status_->clear();
    stop_->show();
    work_->start();
    BuildSome();  // the first rows at once
}

void MessagesDock::BuildSome() {
    const bool done = model_->Step(MessagesModel::kLinesPerStep);
    // At least 1, so an empty view does not divide by zero below.
    const core::Offset lines = std::max<core::Offset>(1, editor_->view().LineCount());
    if (done) {
        work_->stop();
        stop_->hide();
        ShowCount();
        FollowCaret();
    } else if (started_.elapsed() >= 300) {
        status_->setText(tr("Listing messages... %1%").arg(model_->LinesLookedAt() * 100 / lines));
    }
}

void MessagesDock::Stop() {
    work_->stop();
    stop_->hide();
    const core::Offset lines = std::max<core::Offset>(1, editor_->view().LineCount());
    // The rows listed so far stay in the table.
    status_->setText(tr("Stopped at %1%: %2 message(s) listed")
                         .arg(QString::number(model_->LinesLookedAt() * 100 / lines),
                              GroupedNumber(model_->rowCount())));
}

void MessagesDock::Export() {
    const std::optional<QString> path = saveDialog_(this);
    if (!path) return;
    // QSaveFile replaces the target only on commit, so a failed write leaves any existing file as
    // it was; each step runs only if the one before succeeded.
    QSaveFile file(*path);
    const bool written = file.open(QIODevice::WriteOnly) &&
                         model_->WriteCsv([&file](std::string_view bytes) {
                             // A short write counts as a failure and ends the export.
                             return file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                                    static_cast<qint64>(bytes.size());
                         }) &&
                         file.commit();
    if (!written) {
        status_->setText(tr("Cannot export to %1: %2").arg(*path, file.errorString()));
        return;
    }
    status_->setText(
        tr("%1 message(s) exported to %2").arg(GroupedNumber(model_->rowCount()), *path));
}

void MessagesDock::ShowRow(const QModelIndex& index) {
    // A row outside the model gives -1, and then nothing moves.
    const core::Offset start = model_->StartOfRow(index.row());
    if (start < 0) return;
    editor_->select(start, start);
    editor_->ensureCaretVisible();
    editor_->viewport()->update();
}

void MessagesDock::FollowCaret() {
    // A hidden dock neither selects nor scrolls.
    if (!isVisible()) return;
    const core::MessageView& view = editor_->view();
    const int row = model_->RowAt(view.Caret());
    // The caret is outside every listed message, for instance in one the filter left out.
    if (row < 0) {
        table_->clearSelection();
        return;
    }
    // Already current: returning here avoids resetting the selection and scrolling again.
    if (table_->currentIndex().row() == row) return;
    const QModelIndex index = model_->index(row, 0);
    table_->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table_->scrollTo(index);
}
