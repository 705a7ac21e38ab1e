#include "messages_model.h"

#include <algorithm>

#include "core/hl7_message.h"
#include "core/text_encoding.h"
#include "core/view_messages.h"
#include "grouped_number.h"

namespace core = segvane::core;

namespace {

const char* const kColumns[] = {"#", "MSH-7", "MSH-9", "MSH-10", "PID-5"};

}  // namespace

MessagesModel::MessagesModel(const core::MessageView& view, QObject* parent)
    : QAbstractTableModel(parent), view_(view) {}

MessagesModel::~MessagesModel() = default;

bool MessagesModel::Restart(const QString& filter, QString& error) {
    core::QueryOptions options;
    const QString text = filter.trimmed();
    if (!text.isEmpty()) {
        for (const QString& part : text.split(QStringLiteral(" AND "))) {
            const core::ParsedCondition parsed = core::ParseCondition(
                core::EncodeTextLossily(part.trimmed().toStdString(), view_.Encoding()));
            if (!parsed.ok()) {
                error = QStringLiteral("%1: %2").arg(part.trimmed(),
                                                     QString::fromStdString(parsed.error));
                return false;
            }
            options.where.push_back(parsed.condition);
        }
    }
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
    std::vector<Row> found;
    for (; nextLine_ < end; ++nextLine_) {
        if (core::KindOfViewLine(view_, nextLine_) != core::LineKind::MessageHeader) continue;
        ++messages_;
        if (filter_ && !filter_->Selects(core::Message(MessageBytes(nextLine_)))) continue;
        found.push_back({messages_, nextLine_});
    }
    if (!found.empty()) {
        const int first = static_cast<int>(rows_.size());
        beginInsertRows({}, first, first + static_cast<int>(found.size()) - 1);
        rows_.insert(rows_.end(), found.begin(), found.end());
        endInsertRows();
    }
    return Done();
}

std::string_view MessagesModel::MessageBytes(core::Offset line) const {
    core::Offset end = line + 1;
    while (end < view_.LineCount() && core::KindOfViewLine(view_, end) == core::LineKind::Other) {
        ++end;
    }
    return view_.LinesBytes(line, end);
}

core::Offset MessagesModel::LineOfRow(int row) const {
    return row >= 0 && row < rowCount() ? rows_[static_cast<std::size_t>(row)].line : -1;
}

int MessagesModel::RowOfLine(core::Offset line) const {
    const std::optional<core::Offset> start = core::MessageStartLine(view_, line);
    if (!start) return -1;
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), *start,
                                     [](const Row& row, core::Offset l) { return row.line < l; });
    return it != rows_.end() && it->line == *start ? static_cast<int>(it - rows_.begin()) : -1;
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
    const core::Message message(MessageBytes(row.line));
    const core::Path path = core::ParsePath(kColumns[index.column()]).path;
    return QString::fromStdString(
        core::DecodeText(message.Value(message.Select(path)), view_.Encoding()));
}

QVariant MessagesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return QString::fromLatin1(kColumns[section]);
}
