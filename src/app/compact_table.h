#pragma once

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

namespace segvane::app {

// A table of one text line a row, its columns sized to the first rows it gets: the last column
// takes the room left, and a table of millions of rows is not measured again as they arrive.
// Call after the model is set.
inline void MakeCompact(QTableView* table) {
    QHeaderView* rows = table->verticalHeader();
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(table->fontMetrics().height() + 4);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setStretchLastSection(true);
    QObject::connect(table->model(), &QAbstractItemModel::rowsInserted, table,
                     [table](const QModelIndex&, int first, int) {
                         if (first == 0) table->resizeColumnsToContents();
                     });
}

}  // namespace segvane::app
