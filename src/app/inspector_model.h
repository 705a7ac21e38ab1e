#pragma once

#include <QAbstractItemModel>
#include <functional>
#include <string_view>

#include "views/hl7_inspection.h"

// The Inspector's tree of a message as a Qt item model: columns Path, Name, Type and Value; a row
// that a check found wrong is marked and tells why on hover.
class InspectorModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { PathColumn, NameColumn, TypeColumn, ValueColumn, ColumnCount };
    using TextOf = std::function<QString(std::string_view bytes)>;

    explicit InspectorModel(QObject* parent = nullptr);

    // A new tree; textOf turns the message's bytes into text as the editor shows them.
    void setTree(segvane::core::InspectionTree tree, TextOf textOf);
    const segvane::core::InspectionTree& tree() const { return tree_; }
    QModelIndex indexOfNode(int node) const;
    int nodeOf(const QModelIndex& index) const;  // -1 for none

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // "F - Female"; a value longer than a cell shows its start and its length in bytes.
    QString valueText(const segvane::core::InspectionNode& node) const;

private:
    const std::vector<int>& childrenOf(int node) const;
    int rowOf(int node) const;

    segvane::core::InspectionTree tree_;
    TextOf textOf_;
};
