/*
 * Keeps the listener's spool file through a durable appender: Open makes the folder (private when
 * inside the data folder) and opens the appender, Stage queues a message and Commit writes the
 * queued ones, turning errno values into text. With no file open, Stage does nothing and Commit
 * returns false; Close or a new Open drops the appender.
 */
#include "received_spool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstring>
#include <vector>

#include "io/append_files.h"
#include "io/durable_appender.h"

namespace {

QString Joined(const std::vector<std::string>& notes) {
    QStringList lines;
    for (const std::string& note : notes) lines << QString::fromStdString(note);
    return lines.join(QLatin1Char('\n'));
}

// Makes the folders of a path that are missing and keeps the data folder's own private.
bool MakePrivateFolder(const QString& folder) {
    if (!QDir().mkpath(folder)) return false;
    const auto privateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Walks up from the folder through its parents while still inside the data folder, setting
    // each to owner-only, and stops at the data folder itself: for <data>/received it sets that
    // folder, then <data>.
    for (QString at = folder; at.startsWith(data) && at.size() >= data.size();
         at = QFileInfo(at).path()) {
        if (!QFile::setPermissions(at, privateFolder)) return false;
        if (at.size() == data.size()) break;
    }
    return true;
}

}  // namespace

QString ReceivedSpool::DefaultPath(const QDateTime& now) {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/received/received-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
           QStringLiteral(".hl7");
}

ReceivedSpool::ReceivedSpool() = default;
ReceivedSpool::~ReceivedSpool() = default;

bool ReceivedSpool::Open(const QString& path, QString& error, QString& notes) {
    // Any open file is closed first, so a failing Open leaves the spool closed.
    Close();
    const QString folder = QFileInfo(path).absolutePath();
    if (path.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)) &&
        !MakePrivateFolder(folder)) {
        error = QObject::tr("cannot make the folder %1").arg(folder);
        return false;
    }
    auto appender = std::make_unique<segvane::core::DurableAppender>(
        segvane::core::SystemAppendFiles(), QFile::encodeName(path).toStdString(), true,
        segvane::core::DurableAppender::kPrivatePermissions);
    std::vector<std::string> said;
    // 0 on success, otherwise an errno value; the notes are passed on either way.
    const int failure = appender->Open(said);
    notes = Joined(said);
    if (failure != 0) {
        error = QString::fromLocal8Bit(std::strerror(failure));
        return false;
    }
    path_ = path;
    appender_ = std::move(appender);
    return true;
}

void ReceivedSpool::Close() {
    appender_.reset();
    path_.clear();
}

void ReceivedSpool::Stage(std::string_view message) {
    if (appender_) appender_->Stage(message);
}

bool ReceivedSpool::Commit(QString& error) {
    if (!appender_) return false;
    std::vector<std::string> notes;
    const int failure = appender_->Commit(notes);
    if (failure == 0) return true;
    error = QString::fromLocal8Bit(std::strerror(failure));
    // The appender's notes follow the reason, one per line.
    if (!notes.empty()) error += QLatin1Char('\n') + Joined(notes);
    return false;
}
