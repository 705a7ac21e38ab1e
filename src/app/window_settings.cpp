#include "window_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

namespace segvane::app {
namespace {

const QString kGeometry = QStringLiteral("window/geometry");
const QString kState = QStringLiteral("window/state");
const QString kRecent = QStringLiteral("files/recent");

// The folder (0700) and an empty file (0600) made before QSettings writes, so that no other user
// can read what it writes even for a moment; both made private again if they were not.
bool MakePrivate(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) return false;
    const QByteArray local = QFile::encodeName(path);
    const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace

WindowSettings::WindowSettings(QString path) : path_(std::move(path)) {}

QString WindowSettings::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/segvane/segvane.conf");
}

bool WindowSettings::RestoreWindow(QMainWindow& window) const {
    if (!QFile::exists(path_)) return false;
    const QSettings settings(path_, QSettings::IniFormat);
    const QByteArray geometry = settings.value(kGeometry).toByteArray();
    if (geometry.isEmpty() || !window.restoreGeometry(geometry)) return false;
    window.restoreState(settings.value(kState).toByteArray());
    return true;
}

QStringList WindowSettings::RecentFiles() const {
    if (!QFile::exists(path_)) return {};
    return QSettings(path_, QSettings::IniFormat).value(kRecent).toStringList();
}

bool WindowSettings::Save(const QMainWindow& window, const QStringList& recentFiles) const {
    if (!MakePrivate(path_)) return false;
    QSettings settings(path_, QSettings::IniFormat);
    settings.setValue(kGeometry, window.saveGeometry());
    settings.setValue(kState, window.saveState());
    settings.setValue(kRecent, recentFiles);
    settings.sync();
    return settings.status() == QSettings::NoError &&
           QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
}

bool WindowSettings::Reset() const {
    return !QFile::exists(path_) || QFile::remove(path_);
}

}  // namespace segvane::app
