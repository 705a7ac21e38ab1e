#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <utility>

class QProgressBar;
class QPushButton;

// The status bar's sign of life for a long load: a progress bar with a Cancel button, shown once
// the load has run for a moment (a quick one never flickers it up) and hidden when it ends.
class LoadProgress : public QWidget {
    Q_OBJECT
public:
    // Bytes read so far and the file's size.
    using Poll = std::function<std::pair<std::uint64_t, std::uint64_t>()>;
    static constexpr int kShowAfterMs = 300;

    explicit LoadProgress(QWidget* parent = nullptr);

    void Watch(Poll poll);
    void Stop();

signals:
    void cancelRequested();

private:
    void Update();

    QProgressBar* bar_;
    QPushButton* cancel_;
    QTimer showTimer_;
    QTimer updateTimer_;
    Poll poll_;
};
