/*
 * Watches the file behind the editor's text and reacts when another program changes it. Loaded and
 * Saved hand a path to Watch, which records the file's stamp in held_; watcher notices restart the
 * single-shot settle_ timer, and its timeout, like the follow poll's, runs Check. Check compares
 * the disk with held_ and point_: growth is read straight into an unmodified text, and other
 * changes go to ActOn, which reloads an unmodified text or shows the bar over a modified one.
 * keptOver_ keeps the bar quiet for the file state the user chose to keep.
 */
#include "file_on_disk.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "editor/message_editor.h"
#include "text/message_view.h"

namespace segvane::app {
namespace core = segvane::core;

namespace {

// Notices arriving within 50 ms of each other end in one check.
constexpr int kSettleMs = 50;
// While following, the file is looked at twice a second even when no notice came.
constexpr int kFollowPollMs = 500;

std::string LocalPath(const QString& fileName) {
    // encodeName gives the bytes the file system takes for this name, kept as std::string for the
    // core functions.
    return QFile::encodeName(fileName).toStdString();
}

}  // namespace

FileOnDisk::FileOnDisk(QMainWindow* window, segvane::editor::MessageEditor* editor, QMenu* viewMenu)
    : QObject(window),
      window_(window),
      editor_(editor),
      settle_(new QTimer(this)),
      poll_(new QTimer(this)),
      follow_(viewMenu->addAction(tr("&Follow"))),
      bar_(new QToolBar(tr("File changed"), window)),
      barText_(new QLabel),
      reload_(new QPushButton(tr("&Reload"))) {
    follow_->setObjectName(QStringLiteral("Follow1"));
    follow_->setCheckable(true);
    connect(follow_, &QAction::toggled, this, &FileOnDisk::FollowToggled);

    bar_->setObjectName(QStringLiteral("fileChangedBar"));
    bar_->setMovable(false);
    barText_->setObjectName(QStringLiteral("fileChangedText"));
    reload_->setObjectName(QStringLiteral("fileChangedReload"));
    auto* keep = new QPushButton(tr("&Keep mine"));
    keep->setObjectName(QStringLiteral("fileChangedKeep"));
    auto* panel = new QWidget;
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(barText_, 1);
    row->addWidget(reload_);
    row->addWidget(keep);
    bar_->addWidget(panel);
    window->addToolBar(Qt::BottomToolBarArea, bar_);
    bar_->hide();
    connect(reload_, &QPushButton::clicked, this, &FileOnDisk::Reload);
    connect(keep, &QPushButton::clicked, this, &FileOnDisk::KeepMine);

    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMs);
    connect(settle_, &QTimer::timeout, this, &FileOnDisk::Check);
    poll_->setInterval(kFollowPollMs);
    connect(poll_, &QTimer::timeout, this, &FileOnDisk::Check);
    // Every notice restarts the timer, so Check runs once the notices have paused for kSettleMs.
    connect(&watcher_, &QFileSystemWatcher::fileChanged, settle_, qOverload<>(&QTimer::start));
    // A file replaced by renaming another over it, or removed and written anew, drops out of
    // the watch: the folder's notice brings it back.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, settle_, qOverload<>(&QTimer::start));
}

void FileOnDisk::Loaded(const QString& fileName, const core::Result<core::Loaded>& result) {
    // A failed load, a read error or a text with no file name leaves nothing watched.
    if (fileName.isEmpty() || !result.ok() || result->readError) {
        Detached();
        return;
    }
    // point_ marks where the load stopped reading, so what is written beyond it can be taken in
    // later.
    point_ = result->grow;
    Watch(LocalPath(fileName));
    // The file may have grown while it was read.
    settle_->start();
}

void FileOnDisk::Saved(const QString& fileName) {
    // Without point_, Check treats every change of the saved file as a whole change, never as
    // growth.
    point_.reset();
    Watch(LocalPath(fileName));
}

void FileOnDisk::Detached() {
    if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    path_.clear();
    held_.reset();
    point_.reset();
    keptOver_.reset();
    bar_->hide();
}

void FileOnDisk::Watch(const std::string& path) {
    if (path != path_) {
        // Detached clears point_, so the one just set by Loaded is carried across it; only a
        // different path drops the old watch.
        const std::optional<core::GrowPoint> point = std::move(point_);
        Detached();
        point_ = point;
        path_ = path;
    }
    // The stamp is taken now, so the file as it stands after this load or save is the state held.
    held_ = core::StampOf(path_);
    keptOver_.reset();
    bar_->hide();
    const QString name = QFile::decodeName(QByteArray::fromStdString(path_));
    // The same file loaded or saved again is already watched; adding it twice is avoided.
    if (!watcher_.files().contains(name)) watcher_.addPath(name);
    const QString folder = QFileInfo(name).absolutePath();
    if (!watcher_.directories().contains(folder)) watcher_.addPath(folder);
}

QString FileOnDisk::Name() const {
    return QFile::decodeName(QByteArray::fromStdString(path_));
}

FileOnDisk::SaveChoice FileOnDisk::BeforeSave(const QString& fileName, const Question& ask) {
    // Writes without asking when no file is watched, the save goes to another file, or no stamp
    // was taken.
    if (path_.empty() || LocalPath(fileName) != path_ || !held_) return SaveChoice::Write;
    const std::optional<core::DiskStamp> now = core::StampOf(path_);
    // A file gone from disk, or unchanged since held_, needs no question.
    if (!now || now == held_) return SaveChoice::Write;
    const QMessageBox::StandardButton answer =
        ask(tr("%1 has changed on disk since it was loaded or last saved: another program may be "
               "writing to it. Write your text over it?")
                .arg(fileName),
            kOverwrite | kSaveElsewhere | QMessageBox::Cancel);
    // Any other answer, Cancel or a closed dialog, cancels the save.
    if (answer == kOverwrite) return SaveChoice::Write;
    if (answer == kSaveElsewhere) return SaveChoice::Elsewhere;
    return SaveChoice::Cancel;
}

void FileOnDisk::Check() {
    if (path_.empty() || !held_) return;
    const QString name = Name();
    // A file that was replaced or removed and exists again is put back on the watch.
    if (!watcher_.files().contains(name) && QFileInfo::exists(name)) watcher_.addPath(name);
    // A load in the background owns the text until it ends.
    if (editor_->isReadOnly()) return;
    core::DiskState state;
    core::Offset lines = 0;
    if (!point_) {
        // Saved since the load: the text's lines are no load's, so any change is loaded anew.
        state.stamp = core::StampOf(path_);
        // No stamp means the file is gone.
        state.change = !state.stamp           ? core::DiskChange::Missing
                       : state.stamp == held_ ? core::DiskChange::Same
                                              : core::DiskChange::Changed;
    } else if (editor_->isModified()) {
        // With no view passed, nothing is read into the text; the state only tells how the file
        // changed.
        state = core::CompareWithDisk(path_, *held_, *point_);
    } else {
        // What the file gained is read straight into the text.
        editor_->takeFileGrowth(
            [&](core::MessageView& view) {
                // lines counts what this take added: 1000 lines before and 1012 after gives 12 for
                // the status note.
                const core::Offset before = view.LineCount();
                state = core::CompareWithDisk(path_, *held_, *point_, &view);
                lines = view.LineCount() - before;
                // state.taken goes back to takeFileGrowth as the lambda's result.
                return state.taken;
            },
            follow_->isChecked());
    }
    if (state.change == core::DiskChange::Same) return;
    if (state.taken) {
        // The stamp after the growth becomes the one held, so the next check measures from it.
        held_ = state.stamp;
        window_->statusBar()->showMessage(
            tr("%1 grew by %n line(s).", nullptr, static_cast<int>(lines)).arg(name));
        return;
    }
    ActOn(state);
}

void FileOnDisk::ActOn(const core::DiskState& state) {
    const QString name = Name();
    if (editor_->isModified()) {
        // "Keep mine" answered this exact file state; a later change to the file shows the bar
        // again.
        if (keptOver_ && state.stamp == keptOver_) return;
        if (state.change == core::DiskChange::Missing) {
            ShowBar(tr("%1 is no longer on disk.").arg(name), false);
        } else if (state.change == core::DiskChange::Grew && follow_->isChecked()) {
            ShowBar(
                tr("%1 grew on disk. Following is paused while the text has changes.").arg(name),
                true);
        } else {
            ShowBar(tr("%1 changed on disk.").arg(name), true);
        }
        return;
    }
    // Only Missing and Changed act on an unmodified text; any other change leaves it as it is.
    if (state.change == core::DiskChange::Missing) {
        window_->statusBar()->showMessage(tr("%1 is no longer on disk.").arg(name));
    } else if (state.change == core::DiskChange::Changed) {
        Reload();
    }
}

void FileOnDisk::Reload() {
    const QString name = Name();
    core::MessageView view;
    // Reading into a fresh view leaves the editor's text untouched if the reading fails.
    const core::Result<core::Loaded> result = core::ReadMessageFile(path_, view);
    // Taken after the reading: bytes written in between then count as grown.
    const std::optional<core::DiskStamp> stamp = core::StampOf(path_);
    if (!result.ok() || result->readError) {
        window_->statusBar()->showMessage(
            tr("%1 changed on disk and could not be read again.").arg(name));
        return;
    }
    // The stamp and the new point replace the old ones only after a read that succeeded.
    held_ = stamp;
    point_ = result->grow;
    keptOver_.reset();
    bar_->hide();
    // Replaces the text only now, after the read succeeded.
    editor_->reloadView(std::move(view));
    window_->statusBar()->showMessage(tr("%1 changed on disk and was loaded again.").arg(name));
    // What was written while it was read is taken in next.
    if (stamp && stamp->size != point_->bytes) settle_->start();
}

void FileOnDisk::ShowBar(const QString& text, bool canReload) {
    barText_->setText(text);
    // Reload is disabled when the file is missing, since there is nothing to read.
    reload_->setEnabled(canReload);
    bar_->show();
}

void FileOnDisk::KeepMine() {
    // The disk state now is recorded, not the one the bar reported, so ActOn stays quiet until the
    // file changes again.
    keptOver_ = core::StampOf(path_);
    bar_->hide();
}

void FileOnDisk::FollowToggled(bool on) {
    if (!on) {
        poll_->stop();
        return;
    }
    poll_->start();
    // An unmodified text puts its caret at the end so following starts there; Check then takes in
    // what has grown since.
    if (!editor_->isModified()) editor_->setSelStart(editor_->view().TextEnd());
    Check();
}

}  // namespace segvane::app
