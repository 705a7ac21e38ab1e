/*
 * Presents the InspectionTree as a Qt item model by using node numbers as internal ids: an index's
 * internalId is its node, and an invalid index, node -1, stands for the hidden root whose children
 * are tree_.roots. parent() and indexOfNode find a node's row by searching its parent's child
 * list, so that lookup is linear in the number of siblings. setTree swaps tree and text converter
 * inside a model reset, so views drop every old index at once. data gives each column's text, a
 * row's problems as its tooltip, an icon on the Path column and dark red text where the row itself
 * has problems.
 */
#include "inspector_model.h"

#include <QApplication>
#include <QBrush>
#include <QStyle>
#include <algorithm>

namespace core = segvane::core;

InspectorModel::InspectorModel(QObject* parent) : QAbstractItemModel(parent) {}

// Both change between begin and end of the reset, so no view reads the new node numbers through
// old indexes or with the old converter.
void InspectorModel::setTree(core::InspectionTree tree, TextOf textOf) {
    beginResetModel();
    tree_ = std::move(tree);
    textOf_ = std::move(textOf);
    endResetModel();
}

// Any node other than -1 must be below nodes.size(); -1 asks for the top-level rows.
const std::vector<int>& InspectorModel::childrenOf(int node) const {
    return node < 0 ? tree_.roots : tree_.nodes[node].children;
}

// Example: a parent whose children are {4, 7, 9} puts node 7 at row 1.
int InspectorModel::rowOf(int node) const {
    const std::vector<int>& siblings = childrenOf(tree_.nodes[node].parent);
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), node) - siblings.begin());
}

// Every index built here is in column 0, the column that rowCount gives children.
QModelIndex InspectorModel::indexOfNode(int node) const {
    if (node < 0 || node >= static_cast<int>(tree_.nodes.size())) return {};
    return createIndex(rowOf(node), 0, static_cast<quintptr>(node));
}

int InspectorModel::nodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<int>(index.internalId()) : -1;
}

QModelIndex InspectorModel::index(int row, int column, const QModelIndex& parent) const {
    const std::vector<int>& children = childrenOf(nodeOf(parent));
    if (row < 0 || row >= static_cast<int>(children.size()) || column < 0 ||
        column >= ColumnCount) {
        return {};
    }
    return createIndex(row, column, static_cast<quintptr>(children[row]));
}

QModelIndex InspectorModel::parent(const QModelIndex& child) const {
    const int node = nodeOf(child);
    // A top-level node's parent is below zero, which indexOfNode turns into the invalid root
    // index.
    return node < 0 ? QModelIndex() : indexOfNode(tree_.nodes[node].parent);
}

int InspectorModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children; otherwise a view would offer to expand every cell of a row.
    if (parent.isValid() && parent.column() != 0) return 0;
    return static_cast<int>(childrenOf(nodeOf(parent)).size());
}

int InspectorModel::columnCount(const QModelIndex&) const {
    return ColumnCount;
}

QString InspectorModel::valueText(const core::InspectionNode& node) const {
    QString text = textOf_(node.value);
    // A cut value shows its start, an ellipsis and the whole element's size from its range, such
    // as "ABC… (5000 bytes)", and leaves out the code name.
    if (node.valueCut) {
        return tr("%1\u2026 (%2 bytes)").arg(text).arg(static_cast<qulonglong>(node.range.size()));
    }
    if (!node.codeName.empty()) text += " - " + QString::fromStdString(node.codeName);
    return text;
}

QVariant InspectorModel::data(const QModelIndex& index, int role) const {
    const int id = nodeOf(index);
    if (id < 0) return {};
    const core::InspectionNode& node = tree_.nodes[id];
    // Only the row's own problems make it wrong; problemBelow alone gives the information icon and
    // normal text.
    const bool wrong = !node.problems.empty();
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case PathColumn:
                    return textOf_(node.path);
                case NameColumn:
                    return QString::fromStdString(node.facts.name);
                case TypeColumn:
                    return QString::fromUtf8(node.facts.dataType.data(),
                                             static_cast<qsizetype>(node.facts.dataType.size()));
                default:
                    return valueText(node);
            }
        case Qt::ToolTipRole: {
            QStringList reasons;
            for (const std::string& problem : node.problems) {
                reasons << QString::fromStdString(problem);
            }
            if (node.problemBelow) reasons << tr("Rows below have problems");
            // A null variant when there are no reasons, so the row shows no tooltip at all.
            return reasons.isEmpty() ? QVariant() : QVariant(reasons.join('\n'));
        }
        case Qt::DecorationRole:
            if (index.column() != PathColumn) return {};
            // A row's own problems win over those below it: it shows the warning icon, not the
            // information one.
            if (wrong) return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
            if (node.problemBelow) {
                return QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
            }
            return {};
        case Qt::ForegroundRole:
            return wrong ? QVariant(QBrush(Qt::darkRed)) : QVariant();
        default:
            return {};
    }
}

QVariant InspectorModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case PathColumn:
            return tr("Path");
        case NameColumn:
            return tr("Name");
        case TypeColumn:
            return tr("Type");
        default:
            return tr("Value");
    }
}
