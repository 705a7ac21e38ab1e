/*
 * Keeps the window's layout and lists in an INI file at path_. The stored items are geometry, dock
 * state, the panel splitter, the inspector's columns, the MLLP destinations and the recent files.
 * Save first makes the folder and file private, then writes, syncs and sets the file's permissions
 * again. RestoreWindow reads the same keys back, and parts found by object name are skipped when
 * the window lacks them. Reset deletes the file.
 */
#include "window_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMainWindow>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QTreeView>

#include <fcntl.h>
#include <unistd.h>

#include "mllp_send_dialog.h"

namespace segvane::app {
namespace {

const QString kGeometry = QStringLiteral("window/geometry");
const QString kState = QStringLiteral("window/state");
const QString kRecent = QStringLiteral("files/recent");
const QString kSplitter = QStringLiteral("window/panelSplitter");
const QString kInspectorColumns = QStringLiteral("inspector/columns");
const QString kDestinations = QStringLiteral("mllp/destinations");

// The window's parts kept besides its geometry and docks, found by their names.
QSplitter* PanelSplitter(const QMainWindow& window) {
    // Null when the window has no such child; callers then skip that setting.
    return window.findChild<QSplitter*>(QStringLiteral("panelSplitter"));
}
QHeaderView* InspectorColumns(const QMainWindow& window) {
    const auto* tree = window.findChild<QTreeView*>(QStringLiteral("inspectorTree"));
    return tree != nullptr ? tree->header() : nullptr;
}

// The folder (0700) and an empty file (0600) made before QSettings writes, so that no other user
// can read what it writes even for a moment; both made private again if they were not.
bool MakePrivate(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) return false;
    const QByteArray local = QFile::encodeName(path);
    // O_CREAT without O_TRUNC keeps an existing file's contents. The 0600 mode applies only to a
    // newly created file, hence the setPermissions calls below.
    const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    // The folder becomes 0700 and the file 0600, whatever they were before.
    return QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace

WindowSettings::WindowSettings(QString path) : path_(std::move(path)) {}

QString WindowSettings::DefaultPath() {
    // On Linux this is usually ~/.config/segvane/segvane.conf.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/segvane/segvane.conf");
}

bool WindowSettings::RestoreWindow(QMainWindow& window) const {
    // When the file is missing, this returns false without creating it.
    if (!QFile::exists(path_)) return false;
    const QSettings settings(path_, QSettings::IniFormat);
    const QByteArray geometry = settings.value(kGeometry).toByteArray();
    // Missing or rejected geometry returns false, and nothing else is restored. Once geometry
    // succeeds, the remaining parts are restored without their results being checked.
    if (geometry.isEmpty() || !window.restoreGeometry(geometry)) return false;
    window.restoreState(settings.value(kState).toByteArray());
    if (QSplitter* splitter = PanelSplitter(window)) {
        splitter->restoreState(settings.value(kSplitter).toByteArray());
    }
    if (QHeaderView* columns = InspectorColumns(window)) {
        columns->restoreState(settings.value(kInspectorColumns).toByteArray());
    }
    if (auto* send = window.findChild<MllpSendDialog*>()) {
        send->setDestinations(settings.value(kDestinations).toStringList());
    }
    return true;
}

QStringList WindowSettings::RecentFiles() const {
    // A missing file gives an empty list and creates nothing.
    if (!QFile::exists(path_)) return {};
    return QSettings(path_, QSettings::IniFormat).value(kRecent).toStringList();
}

bool WindowSettings::Save(const QMainWindow& window, const QStringList& recentFiles) const {
    // When the folder or file cannot be made private, nothing is written.
    if (!MakePrivate(path_)) return false;
    QSettings settings(path_, QSettings::IniFormat);
    settings.setValue(kGeometry, window.saveGeometry());
    settings.setValue(kState, window.saveState());
    settings.setValue(kRecent, recentFiles);
    if (const QSplitter* splitter = PanelSplitter(window)) {
        settings.setValue(kSplitter, splitter->saveState());
    }
    if (const QHeaderView* columns = InspectorColumns(window)) {
        settings.setValue(kInspectorColumns, columns->saveState());
    }
    if (const auto* send = window.findChild<MllpSendDialog*>()) {
        settings.setValue(kDestinations, send->destinations());
    }
    // sync writes the settings now, so status() reports write errors. The file's permissions are
    // then set again.
    settings.sync();
    return settings.status() == QSettings::NoError &&
           QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
}

bool WindowSettings::Reset() const {
    // True when there is no file or it was removed.
    return !QFile::exists(path_) || QFile::remove(path_);
}

}  // namespace segvane::app
