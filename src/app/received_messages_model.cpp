/*
 * A flat table over a vector of received messages, added only at the end. data answers the display
 * role alone, numbering rows from 1 and giving times to the millisecond; headerData gives
 * untranslated column titles.
 */
#include "received_messages_model.h"

void ReceivedMessagesModel::append(Received message) {
    const int row = rowCount();
    // The new row's index is the old count, announced so attached views add it.
    beginInsertRows({}, row, row);
    messages_.push_back(std::move(message));
    endInsertRows();
}

std::vector<std::string> ReceivedMessagesModel::allBytes() const {
    std::vector<std::string> bytes;
    bytes.reserve(messages_.size());
    // Copies the bytes in row order.
    for (const Received& message : messages_) bytes.push_back(message.bytes);
    return bytes;
}

int ReceivedMessagesModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(messages_.size());
}

int ReceivedMessagesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ReceivedMessagesModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const Received& message = at(index.row());
    switch (index.column()) {
        case Number:
            // Row 0 shows as #1.
            return index.row() + 1;
        case Time:
            return message.time.toString(QStringLiteral("HH:mm:ss.zzz"));
        case Peer:
            return message.peer;
        case Type:
            return message.type;
        case ControlId:
            return message.controlId;
        case Size:
            return static_cast<qulonglong>(message.bytes.size());
        default:
            return {};
    }
}

QVariant ReceivedMessagesModel::headerData(int section, Qt::Orientation orientation,
                                           int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    static const char* const titles[ColumnCount] = {"#",    "Received",   "From",
                                                    "Type", "Control ID", "Bytes"};
    // A section outside 0..ColumnCount-1 gets an empty QVariant instead of reading past the array.
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section])
                                                 : QVariant();
}
