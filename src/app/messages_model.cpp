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

const char* const kColumns[] = {"#", "MSH-7", "MSH-9", "MSH-10", "PID-5"};

}  // namespace

MessagesModel::MessagesModel(const core::MessageView& view, QObject* parent)
    : QAbstractTableModel(parent), view_(view) {}

MessagesModel::~MessagesModel() = default;

bool MessagesModel::Restart(const QString& filter, QString& error) {
    core::ParsedConditions parsed =
        core::ParseConditionList(core::EncodeTextLossily(filter.toStdString(), view_.Encoding()));
    if (!parsed.ok()) {
        error = QString::fromStdString(core::DecodeText(parsed.error, view_.Encoding()));
        return false;
    }
    core::QueryOptions options;
    options.where = std::move(parsed.conditions);
    beginResetModel();
    rows_.clear();
    filter_ = options.where.empty() ? nullptr : std::make_unique<core::Query>(options);
    nextLine_ = 0;
    messages_ = 0;
    endResetModel();
    return true;
}

bool MessagesModel::Done() const {
    return nextLine_ >= view_.LineCount();
}

bool MessagesModel::Step(core::Offset lines) {
    const core::Offset end = std::min(view_.LineCount(), nextLine_ + lines);
    std::vector<core::HeaderSegment> headers;
    core::FindHeaderSegments(view_, nextLine_, end, headers);
    std::vector<Row> found;
    for (const core::HeaderSegment& header : headers) {
        if (header.kind != core::LineKind::MessageHeader) continue;
        ++messages_;
        if (filter_ && !filter_->Selects(core::Message(MessageBytes(header.start)))) continue;
        found.push_back({messages_, header.start});
    }
    nextLine_ = std::max(nextLine_, end);
    if (!found.empty()) {
        const int first = static_cast<int>(rows_.size());
        beginInsertRows({}, first, first + static_cast<int>(found.size()) - 1);
        rows_.insert(rows_.end(), found.begin(), found.end());
        endInsertRows();
    }
    return Done();
}

std::string_view MessagesModel::MessageBytes(core::Offset start) const {
    return core::ViewBytes(view_, start, core::MessageEnd(view_, start));
}

core::Offset MessagesModel::StartOfRow(int row) const {
    return row >= 0 && row < rowCount() ? rows_[static_cast<std::size_t>(row)].start : -1;
}

int MessagesModel::RowAt(core::Offset x) const {
    const std::optional<core::Offset> start = core::MessageStart(view_, x);
    if (!start) return -1;
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), *start,
                                     [](const Row& row, core::Offset s) { return row.start < s; });
    return it != rows_.end() && it->start == *start ? static_cast<int>(it - rows_.begin()) : -1;
}

bool MessagesModel::WriteCsv(const std::function<bool(std::string_view)>& write) const {
    constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
    core::TableOptions options;
    for (std::size_t column = 1; column < std::size(kColumns); ++column) {
        options.columns.push_back(core::ParsePath(kColumns[column]).path);
    }
    options.encoding = view_.Encoding();
    core::MessageTable table(std::move(options));
    std::string text;
    table.AppendHeader(text, {}, kColumns[0]);
    for (const Row& row : rows_) {
        table.AppendRows(text, core::Message(MessageBytes(row.start)), std::to_string(row.number));
        if (text.size() >= kBlockBytes) {
            if (!write(text)) return false;
            text.clear();
        }
    }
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
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    if (index.column() == 0) {
        return segvane::app::GroupedNumber(static_cast<qlonglong>(row.number));
    }
    const core::Message message(MessageBytes(row.start));
    const core::Path path = core::ParsePath(kColumns[index.column()]).path;
    return QString::fromStdString(
        core::DecodeText(message.Value(message.Select(path)), view_.Encoding()));
}

QVariant MessagesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return QString::fromLatin1(kColumns[section]);
}
