#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <string>
#include <string_view>

namespace segvane::core {
class DurableAppender;
}

// Where the window's listener keeps every message it receives before it answers AA: a file the
// user chose, or a new dated file in the user's data folder (folders 0700, files 0600: received
// messages hold patient data). Written through the same durable appender as the command line's
// listener: whole messages only, synced before the answers.
class ReceivedSpool {
public:
    // A new dated file in the data folder's "received" folder.
    static QString DefaultPath(const QDateTime& now = QDateTime::currentDateTime());

    ReceivedSpool();
    ~ReceivedSpool();
    ReceivedSpool(const ReceivedSpool&) = delete;
    ReceivedSpool& operator=(const ReceivedSpool&) = delete;

    // Opens (or makes) the file; false with the reason when it cannot. What the appender had to
    // do to a file left by a crash goes to `notes`, a line each.
    bool Open(const QString& path, QString& error, QString& notes);
    bool IsOpen() const { return appender_ != nullptr; }
    QString Path() const { return path_; }
    void Close();

    void Stage(std::string_view message);
    // Writes and syncs the staged messages: false with the reason when they are not in the file.
    bool Commit(QString& error);

private:
    QString path_;
    std::unique_ptr<segvane::core::DurableAppender> appender_;
};
