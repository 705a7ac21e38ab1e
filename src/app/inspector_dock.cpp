/*
 * Shows the inspection's message as a tree in a dock and keeps it in step with the editor both
 * ways. A new message or a toggle of Show empty fields clears built_, and rebuild() builds the
 * tree only while the dock is visible; showing the dock rebuilds and then follows the caret. Caret
 * moves restart a zero-interval single-shot timer, so followCaret() runs once after the moves of
 * one turn of the event loop. Choosing a row selects its element in the editor, and the following_
 * and choosing_ flags keep each direction from echoing back into the other.
 */
#include "inspector_dock.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include "definitions/hl7_definitions.h"
#include "editor/message_editor.h"
#include "inspector_model.h"
#include "message_inspection.h"
#include "query/message_json.h"

namespace core = segvane::core;

namespace {

// The Value column's share when the dock opens: enough for a code and the start of its meaning.
constexpr int kValueColumnWidth = 140;

}  // namespace

InspectorDock::InspectorDock(MessageInspection* inspection, QWidget* parent)
    : QDockWidget(tr("Inspector"), parent),
      inspection_(inspection),
      versionLabel_(new QLabel),
      versionBox_(new QComboBox),
      showEmpty_(new QCheckBox(tr("Show empty fields"))),
      tree_(new QTreeView),
      model_(new InspectorModel(this)) {
    setObjectName(QStringLiteral("Inspector"));
    versionLabel_->setObjectName(QStringLiteral("inspectorVersionReason"));
    versionBox_->setObjectName(QStringLiteral("inspectorVersion"));
    showEmpty_->setObjectName(QStringLiteral("inspectorShowEmpty"));
    tree_->setObjectName(QStringLiteral("inspectorTree"));
    // A long reason wraps instead of making the dock, and with it the window, wider.
    versionLabel_->setWordWrap(true);
    // Item 0 is Automatic, so the known versions start at index 1; the versionBox_ handler below
    // relies on that order.
    versionBox_->addItem(tr("Automatic"));
    for (std::string_view version : core::KnownVersions()) {
        versionBox_->addItem(QString::fromLatin1(version.data(), static_cast<int>(version.size())));
    }
    versionBox_->setToolTip(tr("The version whose definitions name the elements"));
    tree_->setModel(model_);
    tree_->setUniformRowHeights(true);
    // With a custom policy the tree emits customContextMenuRequested, which showTreeMenu answers
    // with the copy commands.
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The user may drag the columns; wantedWidth adds up their current widths, starting from the
    // ones set here.
    tree_->header()->setSectionResizeMode(QHeaderView::Interactive);
    tree_->setColumnWidth(InspectorModel::PathColumn, 140);
    tree_->setColumnWidth(InspectorModel::NameColumn, 140);
    tree_->setColumnWidth(InspectorModel::TypeColumn, 40);

    auto* header = new QHBoxLayout;
    header->addWidget(versionLabel_, 1);
    header->addWidget(versionBox_);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(header);
    layout->addWidget(showEmpty_);
    layout->addWidget(tree_, 1);
    auto* body = new QWidget;
    body->setLayout(layout);
    setWidget(body);

    // When hidden, rebuild() only refreshes the header, and the cleared built_ makes the next
    // showing build the tree.
    connect(inspection, &MessageInspection::messageChanged, this, [this] {
        built_ = false;
        rebuild();
    });
    // Zero interval and single shot: start() while pending only restarts it, so many caret moves
    // give one followCaret().
    follow_.setSingleShot(true);
    follow_.setInterval(0);
    connect(&follow_, &QTimer::timeout, this, &InspectorDock::followCaret);
    connect(inspection, &MessageInspection::caretChanged, this, &InspectorDock::scheduleFollow);
    // The rows are new after the rebuild, so the caret's row is found again at once rather than
    // waiting for a caret move.
    connect(showEmpty_, &QCheckBox::toggled, this, [this] {
        built_ = false;
        rebuild();
        followCaret();
    });
    // Automatic (index 0), and -1 when no item is current, pass an empty string.
    connect(versionBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        inspection_->setChosenVersion(index <= 0 ? QString() : versionBox_->itemText(index));
    });
    // Only showing matters; hiding leaves the built tree and built_ as they are.
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (!visible) return;
        rebuild();
        followCaret();
    });
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &InspectorDock::rowChosen);
    connect(tree_, &QTreeView::customContextMenuRequested, this, &InspectorDock::showTreeMenu);
}

// With the starting widths the first three columns give 140 + 140 + 40 and Value adds 140, 460
// pixels, before the scroll bar and frames.
int InspectorDock::wantedWidth() const {
    int columns = kValueColumnWidth;
    for (int column = 0; column < InspectorModel::ValueColumn; ++column) {
        columns += tree_->columnWidth(column);
    }
    // The scroll bar's width is counted whether or not it shows, so a long tree still fits without
    // a horizontal bar.
    const int scrollBar = tree_->verticalScrollBar()->sizeHint().width();
    // Around the tree's columns: its frame, the body's margins and the dock's own frame.
    const QMargins margins = widget()->layout()->contentsMargins();
    const int around = margins.left() + margins.right() + 2 * tree_->frameWidth() +
                       2 * style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, this);
    return columns + scrollBar + around;
}

void InspectorDock::rebuild() {
    // Built when shown: a hidden dock costs nothing.
    if (!built_ && isVisible()) {
        built_ = true;
        const core::Message* message = inspection_->message();
        // Resetting the model can move the current index and fire currentChanged; following_ makes
        // rowChosen ignore that, so the editor's selection stays put.
        following_ = true;
        model_->setTree(
            message ? core::BuildInspectionTree(*message, inspection_->version().definitions,
                                                showEmpty_->isChecked())
                    : core::InspectionTree{},
            [inspection = inspection_](std::string_view bytes) {
                return inspection->textOf(bytes);
            });
        following_ = false;
    }
    // The header is refreshed even when the tree is not rebuilt. tr's %n takes the count: with 3
    // segments left out the label ends in "; 3 more segment(s) not shown", or the translation's
    // plural form.
    QString header = QString::fromStdString(inspection_->version().reason);
    if (const std::size_t left = model_->tree().segmentsLeftOut; left > 0) {
        header += tr("; %n more segment(s) not shown", "", static_cast<int>(left));
    }
    versionLabel_->setText(header);
}

// Skipped while choosing_: that caret move came from the tree itself.
void InspectorDock::scheduleFollow() {
    if (isVisible() && !choosing_) follow_.start();
}

void InspectorDock::followCaret() {
    if (!isVisible() || choosing_) return;
    if (inspection_->message() == nullptr || !built_) return;
    // A node number out of range gives an invalid index, and setCurrentIndex then clears the
    // current row.
    const QModelIndex index =
        model_->indexOfNode(model_->tree().NodeAt(inspection_->caretLocation()));
    // Set around the move, so rowChosen does not send this row back to the editor as a choice.
    following_ = true;
    tree_->setCurrentIndex(index);
    if (index.isValid()) tree_->scrollTo(index);  // expands the rows above it
    following_ = false;
}

void InspectorDock::rowChosen(const QModelIndex& index) {
    const int node = model_->nodeOf(index);
    // After an edit the rows stand for bytes that may have moved, until the tree is rebuilt.
    if (following_ || node < 0 || inspection_->message() == nullptr) return;
    // The node's range is in the message's bytes; offsetOf turns each end into an editor offset.
    const core::ByteRange range = model_->tree().nodes[node].range;
    // The select below changes the caret; choosing_ stops scheduleFollow and followCaret from
    // moving the tree back in answer.
    choosing_ = true;
    // The caret at the element's start, so that a long one is shown from its beginning.
    inspection_->editor()->select(inspection_->offsetOf(range.end),
                                  inspection_->offsetOf(range.begin));
    choosing_ = false;
}

void InspectorDock::addCopyCommands(QMenu* menu, int node) {
    // Node is -1 when the menu opened over no row; the actions are still added but disabled, so
    // their lambdas never index nodes with -1.
    const bool enabled = node >= 0 && inspection_->message() != nullptr;
    QAction* path = menu->addAction(tr("Copy &path"), this, [this, node] {
        const core::InspectionNode& row = model_->tree().nodes[node];
        QGuiApplication::clipboard()->setText(inspection_->textOf(row.path));
    });
    QAction* value = menu->addAction(tr("Copy &value"), this, [this, node] {
        const core::InspectionNode& row = model_->tree().nodes[node];
        const core::Element element{true, row.range, row.leaf};
        QGuiApplication::clipboard()->setText(
            inspection_->textOf(inspection_->message()->Value(element)));
    });
    // The whole message, as segvane-query --json writes it.
    QAction* json = menu->addAction(tr("Copy as &JSON"), this, [this] {
        std::string text;
        core::AppendMessageJson(text, *inspection_->message(), {},
                                inspection_->editor()->view().Encoding());
        text.pop_back();  // the line's end
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    });
    path->setEnabled(enabled);
    value->setEnabled(enabled);
    // JSON covers the whole message, so it needs only a message, not a row.
    json->setEnabled(inspection_->message() != nullptr);
}

void InspectorDock::showTreeMenu(const QPoint& pos) {
    QMenu menu(this);
    // A point over no row gives an invalid index, so nodeOf yields -1 and only Copy as JSON is
    // enabled.
    addCopyCommands(&menu, model_->nodeOf(tree_->indexAt(pos)));
    menu.exec(tree_->viewport()->mapToGlobal(pos));
}
