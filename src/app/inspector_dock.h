#pragma once

#include <QDockWidget>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QTreeView;
class InspectorModel;
class MessageInspection;

// The Inspector: the message under the caret as a tree of segments, fields, repetitions,
// components and subcomponents, in step with the editor both ways. Its header tells which
// version's definitions are used and why; a drop-down overrides that. The tree is built only
// while the dock is shown.
class InspectorDock : public QDockWidget {
    Q_OBJECT
public:
    explicit InspectorDock(MessageInspection* inspection, QWidget* parent = nullptr);

    QTreeView* treeView() const { return tree_; }
    InspectorModel* model() const { return model_; }
    QLabel* versionLabel() const { return versionLabel_; }
    QComboBox* versionBox() const { return versionBox_; }
    QCheckBox* showEmptyBox() const { return showEmpty_; }

    // Wide enough to show the four columns without a horizontal scroll bar.
    int wantedWidth() const;

    // Copy path and Copy value of a row, as on the tree's context menu.
    void addCopyCommands(QMenu* menu, int node);

private:
    void rebuild();
    void followCaret();
    void scheduleFollow();
    void rowChosen(const QModelIndex& index);
    void showTreeMenu(const QPoint& pos);

    MessageInspection* inspection_;
    QLabel* versionLabel_;
    QComboBox* versionBox_;
    QCheckBox* showEmpty_;
    QTreeView* tree_;
    InspectorModel* model_;
    // The tree follows the caret once per turn of the event loop, however often it moved.
    QTimer follow_;
    bool built_ = false;      // the tree shows the current message
    bool following_ = false;  // the tree is being moved to the caret, not by the user
    bool choosing_ = false;   // the editor's selection is being set from the tree
};
