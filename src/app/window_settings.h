#pragma once

#include <QString>
#include <QStringList>

class QMainWindow;

namespace segvane::app {

// What the window keeps between runs, in one file private to the user (its folder 0700, the file
// 0600): the window's geometry and its docks, where the panel's splitter stands, the Inspector's
// column widths, the MLLP destinations sent to, and the files opened last.
class WindowSettings {
public:
    explicit WindowSettings(QString path = DefaultPath());

    // segvane/segvane.conf in the user's configuration folder ($XDG_CONFIG_HOME, ~/.config).
    static QString DefaultPath();
    const QString& Path() const { return path_; }

    // Puts the window as it was left; false (the window as it is) when nothing was kept.
    bool RestoreWindow(QMainWindow& window) const;
    QStringList RecentFiles() const;
    // Keeps the window as it is and the recent files; false when they could not be written.
    bool Save(const QMainWindow& window, const QStringList& recentFiles) const;
    // Forgets everything kept: the file is removed.
    bool Reset() const;

private:
    QString path_;
};

}  // namespace segvane::app
