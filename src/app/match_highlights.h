#pragma once

#include <QWidget>
#include <functional>

namespace segvane::editor {
class MessageEditor;
}
namespace segvane::find {
class Pattern;
}

// Marks every match on screen: a see-through layer over the editor's text that, at each repaint
// of the editor, searches only the visible lines.
class MatchHighlights : public QWidget {
    Q_OBJECT
public:
    explicit MatchHighlights(segvane::editor::MessageEditor* editor);
    // The pattern whose matches are marked; nullptr: none.
    void SetPattern(const segvane::find::Pattern* pattern);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    segvane::editor::MessageEditor* editor_;
    const segvane::find::Pattern* pattern_ = nullptr;
};
