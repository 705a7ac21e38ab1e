#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "query/hl7_query.h"
#include "text/text_change.h"
#include "text/types.h"
#include "views/view_messages.h"

namespace segvane::core {
class MessageView;
}

// The Messages dock's rows: one per message of the view that meets the filter, with its number,
// MSH-7, MSH-9, MSH-10 and PID-5. The list is built a run of lines at a time (Step), the rows
// appearing as they are found; a row's values are read only when a view asks for them, so a
// 2,000,000-message batch costs one offset per row.
class MessagesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Lines looked at per step of the dock: a few milliseconds' work.
    static constexpr segvane::core::Offset kLinesPerStep = 20000;

    explicit MessagesModel(const segvane::core::MessageView& view, QObject* parent = nullptr);
    ~MessagesModel() override;

    // Starts the list again with conditions (PATH=VALUE or PATH!=VALUE joined by " AND ", as
    // segvane-query --where takes them); false, with `error`, when they cannot be read.
    bool Restart(const QString& filter, QString& error);
    // Looks at up to `lines` more lines; true once all are looked at.
    bool Step(segvane::core::Offset lines);
    bool Done() const;
    segvane::core::Offset LinesLookedAt() const { return index_.LinesLookedAt(); }
    // Brings a complete list up to date after an edit of the view: only the messages the change
    // reaches are looked at again. False, changing nothing, while the list is not complete.
    bool Update(const segvane::core::TextChange& change);

    // Where the MSH segment of a row starts (-1 for no row), and the row of the message holding
    // an offset (-1 when not listed).
    segvane::core::Offset StartOfRow(int row) const;
    int RowAt(segvane::core::Offset x) const;

    // The listed rows as segvane-query --csv writes a table: a header row, then per row its
    // number and the columns shown, values in UTF-8 from the file's encoding; handed to `write`
    // in blocks. False as soon as `write` is.
    bool WriteCsv(const std::function<bool(std::string_view)>& write) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // The message's bytes in one piece: from its MSH segment to the next message or batch
    // segment.
    std::string_view MessageBytes(segvane::core::Offset start) const;
    // The messages of the index from `first` to `end` that the filter selects.
    std::vector<segvane::core::Offset> Selected(segvane::core::Offset first,
                                                segvane::core::Offset end) const;
    void AppendRows(const std::vector<segvane::core::Offset>& found);

    const segvane::core::MessageView& view_;
    segvane::core::MessageIndex index_;             // every message, listed or not
    std::vector<segvane::core::Offset> rows_;       // the listed messages' indexes in index_
    std::unique_ptr<segvane::core::Query> filter_;  // nullptr: every message
};
