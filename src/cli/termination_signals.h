#pragma once

#include <QObject>

class QSocketNotifier;

namespace segvane::cli {

// Tells the event loop about SIGINT and SIGTERM: the signal handler only writes a byte to a
// socket pair, whose other end a notifier watches.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received();

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace segvane::cli
