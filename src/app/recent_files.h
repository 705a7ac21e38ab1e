#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;

namespace segvane::app {

// File > Open Recent: the files opened last, newest first, at most kMost of them, and Clear.
class RecentFiles : public QObject {
    Q_OBJECT
public:
    static constexpr int kMost = 10;
    // Adds the submenu to `fileMenu` before `before`.
    RecentFiles(QMenu* fileMenu, QAction* before, QObject* parent);

    const QStringList& Files() const { return files_; }
    void SetFiles(const QStringList& files);
    // A file opened: first in the list.
    void Add(const QString& file);
    void Remove(const QString& file);

signals:
    void openRequested(const QString& file);

private:
    void Rebuild();

    QMenu* menu_;
    QStringList files_;
};

}  // namespace segvane::app
