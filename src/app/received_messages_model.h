#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>
#include <string>
#include <vector>

// The messages a listener has received, one row each: when, from whom, its MSH-9 and MSH-10,
// and its size; the bytes are kept as received.
class ReceivedMessagesModel : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Received {
        QDateTime time;
        QString peer;
        QString type;       // MSH-9 as written
        QString controlId;  // MSH-10, unescaped
        std::string bytes;
    };
    enum Column { Number, Time, Peer, Type, ControlId, Size, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void append(Received message);
    const Received& at(int row) const { return messages_[static_cast<std::size_t>(row)]; }
    std::vector<std::string> allBytes() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<Received> messages_;
};
