/*
 * Owns the Open Recent submenu and rebuilds it after every change: an action per file that emits
 * openRequested with it, a separator, then Clear, greyed when the list is empty.
 */
#include "recent_files.h"

#include <QAction>
#include <QMenu>

namespace segvane::app {

RecentFiles::RecentFiles(QMenu* fileMenu, QAction* before, QObject* parent)
    : QObject(parent), menu_(new QMenu(tr("Open &Recent"), fileMenu)) {
    menu_->setObjectName(QStringLiteral("OpenRecent1"));
    fileMenu->insertMenu(before, menu_);
    Rebuild();
}

void RecentFiles::SetFiles(const QStringList& files) {
    files_.clear();
    for (const QString& file : files) {
        // Keeps the given order, skipping empty names and repeats, up to kMost.
        if (!file.isEmpty() && !files_.contains(file) && files_.size() < kMost) files_ << file;
    }
    Rebuild();
}

void RecentFiles::Add(const QString& file) {
    // A file opened again moves to the front instead of appearing twice.
    files_.removeAll(file);
    files_.prepend(file);
    while (files_.size() > kMost) files_.removeLast();
    Rebuild();
}

void RecentFiles::Remove(const QString& file) {
    files_.removeAll(file);
    Rebuild();
}

void RecentFiles::Rebuild() {
    menu_->clear();
    for (int i = 0; i < files_.size(); ++i) {
        // Numbered access keys 1 to 9, then 0; an & in a name is shown as it is.
        QString name = files_[i];
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Index 9 gives (9 + 1) % 10 = 0, so the tenth file gets &0.
        const QString label = i < 10 ? QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(name) : name;
        // Each action holds its own copy of the name.
        menu_->addAction(label, this, [this, file = files_[i]] { emit openRequested(file); });
    }
    if (!files_.isEmpty()) menu_->addSeparator();
    QAction* clear = menu_->addAction(tr("&Clear"), this, [this] {
        files_.clear();
        Rebuild();
    });
    clear->setObjectName(QStringLiteral("ClearRecent1"));
    clear->setEnabled(!files_.isEmpty());
}

}  // namespace segvane::app
