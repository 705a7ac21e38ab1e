/*
 * Lists the file's messages that pass a filter, as a table of a row number and four fields read
 * from each message. rows_ holds message numbers in ascending order from a MessageIndex that is
 * filled a step at a time. Each cell parses its message from the view again when asked. Restart
 * parses the filter and empties everything, Step extends the index and appends passing messages,
 * and Update patches rows after an edit once the index is complete.
 */
#include "messages_model.h"

#include <algorithm>

#include "grouped_number.h"
#include "hl7/hl7_message.h"
#include "query/condition_list.h"
#include "query/message_table.h"
#include "text/text_encoding.h"
#include "views/view_messages.h"

namespace core = segvane::core;

namespace {

// Column 0 is the message number; the others are paths read from each message, both for display
// and for export.
const char* const kColumns[] = {"#", "MSH-7", "MSH-9", "MSH-10", "PID-5"};

}  // namespace

MessagesModel::MessagesModel(const core::MessageView& view, QObject* parent)
    : QAbstractTableModel(parent), view_(view) {}

MessagesModel::~MessagesModel() = default;

bool MessagesModel::Restart(const QString& filter, QString& error) {
    core::ParsedConditions parsed =
        core::ParseConditionList(core::EncodeTextLossily(filter.toStdString(), view_.Encoding()));
    // On a parse error the model is left as it was.
    if (!parsed.ok()) {
        error = QString::fromStdString(core::DecodeText(parsed.error, view_.Encoding()));
        return false;
    }
    core::QueryOptions options;
    options.where = std::move(parsed.conditions);
    beginResetModel();
    rows_.clear();
    index_.Reset();
    // With no conditions there is no query, and every message is listed.
    filter_ = options.where.empty() ? nullptr : std::make_unique<core::Query>(options);
    endResetModel();
    return true;
}

bool MessagesModel::Done() const {
    return index_.Complete(view_);
}

// The numbers of the messages in [first, end) that the filter selects, each parsed from the view.
std::vector<core::Offset> MessagesModel::Selected(core::Offset first, core::Offset end) const {
    std::vector<core::Offset> found;
    for (core::Offset i = first; i < end; ++i) {
        if (!filter_ || filter_->Selects(core::Message(MessageBytes(index_.StartOf(i))))) {
            found.push_back(i);
        }
    }
    return found;
}

bool MessagesModel::Step(core::Offset lines) {
    // Only the messages the index found in this step are filtered and appended.
    const core::Offset before = index_.Count();
    index_.Extend(view_, lines);
    AppendRows(Selected(before, index_.Count()));
    return Done();
}

void MessagesModel::AppendRows(const std::vector<core::Offset>& found) {
    if (found.empty()) return;
    const int first = static_cast<int>(rows_.size());
    // Appending 3 rows to 10 inserts rows 10 to 12.
    beginInsertRows({}, first, first + static_cast<int>(found.size()) - 1);
    rows_.insert(rows_.end(), found.begin(), found.end());
    endInsertRows();
}

bool MessagesModel::Update(const core::TextChange& change) {
    // The index must be complete to be updated; false tells the caller to rebuild.
    if (!Done()) return false;
    const core::MessageIndex::Update update = index_.Changed(view_, change);
    // The message before the changed lines may have gained or lost some of them: it is looked
    // at again with the new ones.
    const core::Offset first = std::max<core::Offset>(0, update.first - 1);
    // One past the last old message replaced by the change.
    const core::Offset oldEnd = update.first + update.removed;
    // rows_ is sorted, so lower_bound gives the first row at or after a message number.
    const auto rowOf = [this](core::Offset message) {
        return static_cast<int>(std::lower_bound(rows_.begin(), rows_.end(), message) -
                                rows_.begin());
    };
    const int firstRow = rowOf(first);
    const int endRow = rowOf(oldEnd);
    // The replaced messages and the one before them, read again from the new text and filtered.
    const std::vector<core::Offset> found = Selected(first, update.first + update.added);
    // The messages after the change keep their rows; their numbers move.
    const core::Offset moved = update.added - update.removed;
    // Example: 1 message removed and 3 added gives moved = 2, so a later message 40 becomes 42.
    for (auto it = rows_.begin() + endRow; it != rows_.end(); ++it) *it += moved;
    if (static_cast<int>(found.size()) == endRow - firstRow) {
        // As many rows as before (typing inside a message): rewritten in place, so that a view
        // of millions of rows lays nothing out again.
        std::copy(found.begin(), found.end(), rows_.begin() + firstRow);
        if (endRow > firstRow) {
            emit dataChanged(index(firstRow, 0), index(endRow - 1, columnCount() - 1));
        }
    } else {
        if (endRow > firstRow) {
            beginRemoveRows({}, firstRow, endRow - 1);
            rows_.erase(rows_.begin() + firstRow, rows_.begin() + endRow);
            endRemoveRows();
        }
        if (!found.empty()) {
            beginInsertRows({}, firstRow, firstRow + static_cast<int>(found.size()) - 1);
            rows_.insert(rows_.begin() + firstRow, found.begin(), found.end());
            endInsertRows();
        }
    }
    const int tail = firstRow + static_cast<int>(found.size());
    // Rows after the replaced ones show new numbers when messages were added or removed; only
    // column 0 changes for them.
    if (moved != 0 && tail < rowCount()) {
        emit dataChanged(index(tail, 0), index(rowCount() - 1, 0));
    }
    return true;
}

std::string_view MessagesModel::MessageBytes(core::Offset start) const {
    return core::ViewBytes(view_, start, core::MessageEnd(view_, start));
}

core::Offset MessagesModel::StartOfRow(int row) const {
    // -1 for a row outside the model.
    return row >= 0 && row < rowCount() ? index_.StartOf(rows_[static_cast<std::size_t>(row)]) : -1;
}

int MessagesModel::RowAt(core::Offset x) const {
    const std::optional<core::Offset> start = core::MessageStart(view_, x);
    if (!start) return -1;
    // A binary search by start offset, relying on message starts rising with their numbers as
    // rows_ does.
    const auto it = std::lower_bound(
        rows_.begin(), rows_.end(), *start,
        [this](core::Offset row, core::Offset s) { return index_.StartOf(row) < s; });
    // -1 when the caret's message is not listed.
    return it != rows_.end() && index_.StartOf(*it) == *start ? static_cast<int>(it - rows_.begin())
                                                              : -1;
}

bool MessagesModel::WriteCsv(const std::function<bool(std::string_view)>& write) const {
    // The CSV is built in memory and written out whenever it reaches 1 MiB, so the whole table is
    // never held at once.
    constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
    core::TableOptions options;
    for (std::size_t column = 1; column < std::size(kColumns); ++column) {
        options.columns.push_back(core::ParsePath(kColumns[column]).path);
    }
    options.encoding = view_.Encoding();
    core::MessageTable table(std::move(options));
    std::string text;
    // The header's first column is named #, and rows are numbered from 1.
    table.AppendHeader(text, {}, kColumns[0]);
    for (const core::Offset row : rows_) {
        table.AppendRows(text, core::Message(MessageBytes(index_.StartOf(row))),
                         std::to_string(row + 1));
        if (text.size() >= kBlockBytes) {
            if (!write(text)) return false;
            text.clear();
        }
    }
    // Writes what remains, which is the header alone when no rows are listed.
    return write(text);
}

int MessagesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int MessagesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(std::size(kColumns));
}

QVariant MessagesModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    const core::Offset row = rows_[static_cast<std::size_t>(index.row())];
    if (index.column() == 0) return segvane::app::GroupedNumber(static_cast<qlonglong>(row + 1));
    const core::Message message(MessageBytes(index_.StartOf(row)));
    // The column's path is parsed again for every cell.
    const core::Path path = core::ParsePath(kColumns[index.column()]).path;
    return QString::fromStdString(
        core::DecodeText(message.Value(message.Select(path)), view_.Encoding()));
}

QVariant MessagesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return QString::fromLatin1(kColumns[section]);
}
