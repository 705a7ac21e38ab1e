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

// Tools > Compare...: compares the message at the caret with a message of another file, another
// message of the same file (by number) or the clipboard's text, element by element as
// segvane-diff does. The Differences dock lists the differences (path, name from the
// definitions, both values) above a second, read-only editor that shows the other side; the
// differing elements are marked in both editors, and choosing a row, or Next / Previous
// Difference (F7 / Shift+F7), selects the element in both. Scrolling one editor scrolls the
// other to the segment paired with its top one.
// Messages pair as on the command line: the one with the same number, or with --key paths the
// first with the same key; --ignore paths leave elements out.
class CompareDock : public QDockWidget {
    Q_OBJECT
public:
    CompareDock(QMainWindow* window, segvane::editor::MessageEditor* editor);

    // Where the other side comes from.
    enum class Source { File, Message, Clipboard };

    segvane::editor::MessageEditor* otherEditor() const { return other_; }
    // The differing elements marked in this side's editor and in the other side's.
    RangeHighlights* marksHere() const { return marksHere_; }
    RangeHighlights* marksThere() const { return marksThere_; }

private:
    void Compare();
    // The other side's message, or nothing with the reason in the status line.
    std::optional<std::string> OtherMessage(const segvane::core::ViewMessage& here,
                                            const std::vector<segvane::core::Path>& keys);
    void ShowRow(int row);
    void Step(int by);
    void Fail(const QString& why);
    void Mark();
    // Scrolls one side so that the segment paired with the other side's top segment is on top.
    void KeepLevel(bool fromHere);

    segvane::editor::MessageEditor* editor_;
    segvane::editor::MessageEditor* other_;
    QComboBox* source_;
    QLineEdit* target_;
    QLineEdit* key_;
    QLineEdit* ignore_;
    QLabel* status_;
    QTableWidget* table_;
    RangeHighlights* marksHere_;
    RangeHighlights* marksThere_;
    // The compared messages and their differences, for choosing rows.
    std::optional<segvane::core::ViewMessage> left_;
    std::optional<segvane::core::ViewMessage> right_;
    std::vector<segvane::core::Difference> differences_;
    std::vector<std::pair<std::size_t, std::size_t>> aligned_;  // paired segments' bytes
    bool leveling_ = false;  // a scroll made by KeepLevel, not followed back
};
