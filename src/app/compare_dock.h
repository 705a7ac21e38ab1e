#pragma once

#include <QDockWidget>
#include <optional>
#include <string>
#include <vector>

#include "hl7/message_diff.h"
#include "views/view_message.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QTableWidget;
class RangeHighlights;

namespace segvane::editor {
class MessageEditor;
}

// Tools > Compare...: compares the message at the caret, or the whole text, with another file
// or the clipboard's text (the message at the caret also with another message of the same file,
// by number), element by element as segvane-diff does. The Differences dock lists the differences
// (path, name from the definitions, both values) above a second, read-only editor that shows the
// other side; the differing elements are marked in both editors, and choosing a row, or Next /
// Previous Difference (F7 / Shift+F7), selects the element in both. Scrolling one editor scrolls
// the other to the segment paired with its top one. Messages pair as on the command line (core's
// message pairing): in order, or with --key paths the n-th message of a key with the n-th of that
// key on the other side; --ignore paths leave elements out. Comparing whole texts lists the pair of
// each difference.
class CompareDock : public QDockWidget {
    Q_OBJECT
public:
    // Adds its items to `tools` (the window's Tools menu).
    CompareDock(QMainWindow* window, segvane::editor::MessageEditor* editor, QMenu* tools);

    // Where the other side comes from, and what of this side is compared.
    enum class Source { File, Message, Clipboard };
    enum class Scope { Caret, Whole };

    segvane::editor::MessageEditor* otherEditor() const { return other_; }
    // The differing elements marked in this side's editor and in the other side's.
    RangeHighlights* marksHere() const { return marksHere_; }
    RangeHighlights* marksThere() const { return marksThere_; }

private:
    // One difference listed: its pair, and where its element and its pair's messages stand in
    // both editors' views (nothing for a side without them).
    struct Row {
        std::string pair;
        segvane::core::Difference difference;
        std::optional<segvane::core::Offset> hereMessage, thereMessage;
        std::pair<segvane::core::Offset, segvane::core::Offset> here{}, there{};
    };

    void Compare();
    // The other side's text shown in the other editor; false with the reason in the status line.
    bool LoadOther();
    // Compares the caret's message with the message of this file numbered in the target field.
    bool CompareWithNumber(const segvane::core::DiffOptions& options);
    // Pairs this text's messages with the other editor's as segvane-diff does and lists the
    // differences of every pair, or with a caret message only of its pair.
    bool ComparePairs(const std::vector<segvane::core::Path>& keys,
                      const segvane::core::DiffOptions& options,
                      std::optional<segvane::core::Offset> caretMessage);
    void AddRows(const std::string& pair, const std::vector<segvane::core::Difference>& found,
                 const std::optional<segvane::core::ViewMessage>& here,
                 const std::optional<segvane::core::ViewMessage>& there);
    // The pair of messages that scrolling keeps level.
    void Level(const std::optional<segvane::core::ViewMessage>& here,
               const std::optional<segvane::core::ViewMessage>& there);
    void Fill();
    void ShowRow(int row);
    void Step(int by);
    void Fail(const QString& why);
    void Mark();
    // Scrolls one side so that the segment paired with the other side's top segment is on top.
    void KeepLevel(bool fromHere);

    segvane::editor::MessageEditor* editor_;
    segvane::editor::MessageEditor* other_;
    QComboBox* source_;
    QComboBox* scope_;
    QLineEdit* target_;
    QLineEdit* key_;
    QLineEdit* ignore_;
    QLabel* status_;
    QTableWidget* table_;
    RangeHighlights* marksHere_;
    RangeHighlights* marksThere_;
    std::vector<Row> rows_;
    bool whole_ = false;      // the last comparison was of the whole texts
    bool hereStale_ = false;  // this side edited since the comparison
    // The pair of messages scrolling keeps level (the chosen row's when whole texts are compared).
    std::optional<segvane::core::ViewMessage> left_;
    std::optional<segvane::core::ViewMessage> right_;
    std::vector<std::pair<std::size_t, std::size_t>> aligned_;  // paired segments' bytes
    bool leveling_ = false;  // a scroll made by KeepLevel, not followed back
};
