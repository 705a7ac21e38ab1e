#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "text/types.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QTimer;
class QToolBar;
class QWidget;
class MatchHighlights;

namespace segvane::editor {
class MessageEditor;
}
namespace segvane::find {
class Pattern;
class ReplaceAll;
}  // namespace segvane::find

// The find bar under the text (Ctrl+F; Ctrl+H with its Replace row; Escape closes it): text, Match
// case, Regular expression and In field (a path). Enter or F3 finds the next match, Shift+F3 the
// previous, from the other end again with a note; every match on screen is marked, and "N of M"
// is counted a run of lines at a time between events, so input never waits for it. Replace all
// gathers its replacements the same way and makes them as one undoable step.
class FindBar : public QObject {
    Q_OBJECT
public:
    // Adds its items at the top of `menu`.
    FindBar(QMainWindow* window, segvane::editor::MessageEditor* editor, QMenu* menu);
    ~FindBar() override;

    void ShowFind();
    void ShowReplace();
    void Close();
    void FindNext();
    void FindPrevious();
    void Replace();
    void ReplaceAllMatches();

private:
    void OptionsChanged();
    bool EnsurePattern();
    // The Replace box's text in the bytes of the editor's encoding; none, with the fault in the
    // status bar, when the pattern is bad or the replacement does not go with it.
    std::optional<std::string> CheckedReplacement();
    void Select(segvane::core::Offset from, segvane::core::Offset to);
    void StartCounting();
    void CountSome();
    void GatherSome();
    void ShowResult();
    // After 300 ms of long work, how far it has come.
    void ShowProgress(const QString& what);

    QMainWindow* window_;
    segvane::editor::MessageEditor* editor_;
    QToolBar* bar_;
    QLineEdit* text_;
    QCheckBox* matchCase_;
    QCheckBox* regex_;
    QLineEdit* inField_;
    QLabel* result_;
    QWidget* replaceRow_;
    QLineEdit* replacement_;
    MatchHighlights* highlights_;
    QTimer* work_;
    QElapsedTimer started_;  // when the counting or gathering under way began

    std::shared_ptr<const segvane::find::Pattern> pattern_;  // nullptr: none, or a bad one
    QString error_;                                          // why there is none
    QString note_;                                           // after a wrap
    // Counting "N of M": lines counted so far, matches in them, and those before the selection.
    segvane::core::Offset countedLines_ = 0;
    segvane::core::Offset total_ = 0;
    segvane::core::Offset before_ = 0;
    segvane::core::Offset currentFrom_ = -1;  // the selected match's start; -1: none selected
    bool counting_ = false;
    std::unique_ptr<segvane::find::ReplaceAll> replaceAll_;  // a replace all being gathered
};
