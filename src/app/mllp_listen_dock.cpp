/*
 * Runs the listener dock. start reads the address, port and spool path, opens the spool, and
 * creates an MllpListener whose handler is answer and whose commit hook writes staged messages
 * through spool_. For each frame, answer stages it when its MSH header is found and returns a
 * reply callback that runs once the commit has written the message or failed to; the callback lets
 * AnswerFrame pick the code, counts or lists the message, and returns the acknowledgement.
 * Stopping is asynchronous: startOrStop asks the listener to stop, and showStopped, on its stopped
 * signal, releases the listener, closes the spool and re-enables the inputs. The listed messages
 * live in model_, which openCurrent and saveAll read.
 */
#include "mllp_listen_dock.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "compact_table.h"
#include "grouped_number.h"
#include "hl7/hl7_escape.h"
#include "io/message_appender.h"
#include "mllp/mllp_ack.h"
#include "mllp_listener.h"
#include "mllp_server_connection.h"
#include "reported.h"

using segvane::app::GroupedNumber;
using segvane::app::MakeCompact;

namespace {

QString AddressAndPort(const QHostAddress& address, quint16 port) {
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(address.toString())
                             : address.toString();
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

}  // namespace

MllpListenDock::MllpListenDock(OpenMessage open, QWidget* parent)
    : QDockWidget(tr("MLLP Listener"), parent), open_(std::move(open)) {
    setObjectName(QStringLiteral("MllpListenDock"));
    // The default dialog, which setSaveDialog can replace; saveAll goes only through saveDialog_.
    // An empty path from the dialog, as on cancel, becomes nullopt.
    saveDialog_ = [](QWidget* owner) -> std::optional<QString> {
        const QString path = QFileDialog::getSaveFileName(owner, tr("Save Received Messages"));
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    };

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    auto* controls = new QHBoxLayout;
    address_ = new QLineEdit(QStringLiteral("127.0.0.1"), body);
    address_->setObjectName(QStringLiteral("MllpAddress"));
    port_ = new QSpinBox(body);
    port_->setObjectName(QStringLiteral("MllpPort"));
    // Port 0 is allowed and shown as the special text; the port actually listened on is read back
    // from the listener in start.
    port_->setRange(0, 65535);
    port_->setSpecialValueText(tr("any free port"));
    port_->setValue(2575);
    startStop_ = new QPushButton(tr("Sta&rt"), body);
    startStop_->setObjectName(QStringLiteral("MllpStartStop"));
    status_ = new QLabel(tr("Not listening"), body);
    status_->setObjectName(QStringLiteral("MllpListenStatus"));
    auto* addressLabel = new QLabel(tr("A&ddress:"), body);
    addressLabel->setBuddy(address_);
    auto* portLabel = new QLabel(tr("P&ort:"), body);
    portLabel->setBuddy(port_);
    controls->addWidget(addressLabel);
    controls->addWidget(address_);
    controls->addWidget(portLabel);
    controls->addWidget(port_);
    controls->addWidget(startStop_);
    controls->addWidget(status_, 1);
    layout->addLayout(controls);
    auto* spoolRow = new QHBoxLayout;
    spoolPath_ = new QLineEdit(body);
    spoolPath_->setObjectName(QStringLiteral("MllpSpoolPath"));
    // The placeholder names the folder of the default spool path, which start uses whenever this
    // field is left blank.
    spoolPath_->setPlaceholderText(
        tr("a new dated file in %1").arg(QFileInfo(ReceivedSpool::DefaultPath()).path()));
    auto* spoolLabel = new QLabel(tr("&Write to:"), body);
    spoolLabel->setBuddy(spoolPath_);
    spoolRow->addWidget(spoolLabel);
    spoolRow->addWidget(spoolPath_, 1);
    layout->addLayout(spoolRow);
    spoolStatus_ = new QLabel(body);
    spoolStatus_->setObjectName(QStringLiteral("MllpSpoolStatus"));
    spoolStatus_->setWordWrap(true);
    spoolStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(spoolStatus_);

    table_ = new QTableView(body);
    table_->setObjectName(QStringLiteral("MllpReceivedTable"));
    table_->setModel(&model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTabKeyNavigation(false);  // Tab moves on; the arrows move within
    table_->verticalHeader()->hide();
    MakeCompact(table_);
    layout->addWidget(table_, 1);

    auto* actions = new QHBoxLayout;
    openButton_ = new QPushButton(tr("Open &in Editor"), body);
    openButton_->setObjectName(QStringLiteral("MllpOpenReceived"));
    save_ = new QPushButton(tr("Save A&ll..."), body);
    save_->setObjectName(QStringLiteral("MllpSaveReceived"));
    actions->addWidget(openButton_);
    actions->addWidget(save_);
    actions->addStretch(1);
    layout->addLayout(actions);
    setWidget(body);

    connect(startStop_, &QPushButton::clicked, this, Reported(this, &MllpListenDock::startOrStop));
    connect(openButton_, &QPushButton::clicked, this, Reported(this, &MllpListenDock::openCurrent));
    connect(table_, &QTableView::doubleClicked, this, Reported(this, &MllpListenDock::openCurrent));
    connect(save_, &QPushButton::clicked, this, Reported(this, &MllpListenDock::saveAll));
}

// The listener's handler refers to the list: it goes first.
MllpListenDock::~MllpListenDock() {
    // Deleting the listener here, before members such as model_ and spool_ are destroyed, ends the
    // handler and commit callbacks that capture this.
    delete listener_;
}

quint16 MllpListenDock::listeningPort() const {
    // Gives 0 both when there is no listener and when a listener exists but is not listening.
    return listener_ != nullptr && listener_->isListening() ? listener_->port() : 0;
}

void MllpListenDock::startOrStop() {
    // Without a listener a click starts one; a listening one is asked to stop, and the button
    // stays disabled until its stopped signal reaches showStopped. A listener that exists but is
    // not listening gets no action.
    if (listener_ == nullptr) {
        start();
    } else if (listener_->isListening()) {
        status_->setText(tr("Stopping..."));
        startStop_->setEnabled(false);
        listener_->stop();
    }
}

void MllpListenDock::start() {
    QHostAddress address;
    // setAddress accepts only a literal IPv4 or IPv6 address, so a host name is refused here,
    // before the spool is opened.
    if (!address.setAddress(address_->text().trimmed())) {
        status_->setText(tr("Not an IP address: %1").arg(address_->text()));
        return;
    }
    // A blank field falls back to ReceivedSpool::DefaultPath(); otherwise the trimmed text is the
    // path Open receives.
    const QString spoolPath = spoolPath_->text().trimmed().isEmpty() ? ReceivedSpool::DefaultPath()
                                                                     : spoolPath_->text().trimmed();
    QString error;
    QString notes;
    // The spool is opened before the listener exists, so no frame can be staged without an open
    // file; notes, when Open fills it, replaces the default line in spoolStatus_.
    if (!spool_.Open(spoolPath, error, notes)) {
        status_->setText(tr("Cannot write received messages to %1: %2").arg(spoolPath, error));
        return;
    }
    spoolStatus_->setText(notes.isEmpty() ? tr("Received messages are written to %1").arg(spoolPath)
                                          : notes);
    // The handler captures this, which is why the destructor deletes the listener before the other
    // members go.
    listener_ = new segvane::net::MllpListener(
        [this](const std::string& message, const QString& peer) { return answer(message, peer); },
        this);
    // The commit hook writes whatever answer has staged; on failure it shows the spool path and
    // reason, and, as the text says, those messages are answered AE.
    listener_->setCommit([this] {
        QString failure;
        if (spool_.Commit(failure)) return true;
        spoolStatus_->setText(tr("Cannot write received messages to %1: %2; they were answered AE")
                                  .arg(spool_.Path(), failure));
        return false;
    });
    // On failure start's setup is undone: the spool is closed, the listener deleted and listener_
    // reset to null, so the next click calls start again.
    if (!listener_->listen(address, static_cast<quint16>(port_->value()))) {
        spool_.Close();
        status_->setText(tr("Cannot listen on %1: %2")
                             .arg(AddressAndPort(address, static_cast<quint16>(port_->value())),
                                  listener_->errorString()));
        delete listener_;
        listener_ = nullptr;
        return;
    }
    // stopped is connected only after listen succeeds, so showStopped runs only for a listener
    // that did listen.
    connect(listener_, &segvane::net::MllpListener::stopped, this, &MllpListenDock::showStopped);
    // The port comes from the listener, not the spin box, so with 0 the status shows the port
    // actually bound.
    where_ = AddressAndPort(address, listener_->port());
    status_->setText(tr("Listening on %1").arg(where_));
    startStop_->setText(tr("Sto&p"));
    address_->setEnabled(false);
    port_->setEnabled(false);
    spoolPath_->setEnabled(false);
}

void MllpListenDock::showStopped() {
    // deleteLater rather than delete, since this runs from the listener's own stopped signal;
    // listener_ is cleared at once so the next click starts anew.
    listener_->deleteLater();
    listener_ = nullptr;
    status_->setText(tr("Stopped; %1 message(s) received").arg(GroupedNumber(model_.rowCount())));
    startStop_->setText(tr("Sta&rt"));
    startStop_->setEnabled(true);
    address_->setEnabled(true);
    port_->setEnabled(true);
    spoolPath_->setEnabled(true);
    // The spool is closed only here or after a failed listen, so it stays open for commits until
    // the listener has stopped.
    spool_.Close();
}

std::optional<segvane::net::MllpReply> MllpListenDock::answer(const std::string& message,
                                                              const QString& peer) {
    // A frame whose header is not found is never staged, so no commit contains it; its reply still
    // runs, and AnswerFrame picks its code from header and written.
    segvane::core::HeaderFields header = segvane::core::ReadHeaderFields(message);
    if (header.found) spool_.Stage(message);
    // Answered, and listed, once the listener's commit has written the message, or failed to.
    return segvane::net::MllpReply([this, header = std::move(header), peer,
                                    message](bool written) mutable {
        // The reply runs later, after the commit, so it holds its own copies of header, peer and
        // message; mutable lets header and message be moved out of the captures.
        const segvane::core::FrameAnswer answer =
            segvane::core::AnswerFrame(std::move(header), written, segvane::core::NextAckStamp());
        const segvane::core::HeaderFields& fields = answer.header;
        // Only Accept lists the message; Reject and Error just raise their counters, which
        // showCounts then reports.
        switch (answer.code) {
            case segvane::core::AckCode::Reject:
                ++rejected_;
                break;
            case segvane::core::AckCode::Error:
                ++notWritten_;
                break;
            case segvane::core::AckCode::Accept:
                // The control id is unescaped with the message's own delimiters, so the column
                // shows its text rather than HL7 escape sequences.
                model_.append({QDateTime::currentDateTime(), peer,
                               QString::fromStdString(fields.messageType),
                               QString::fromStdString(
                                   segvane::core::Unescape(fields.controlId, fields.delimiters)),
                               std::move(message)});
                break;
        }
        // Rewrites status_ after every answer, replacing the plain "Listening on" text.
        showCounts();
        return answer.ack;
    });
}

void MllpListenDock::showCounts() {
    QString text =
        tr("Listening on %1; %2 message(s) received").arg(where_, GroupedNumber(model_.rowCount()));
    if (rejected_ > 0)
        text += tr(", %1 frame(s) without MSH rejected").arg(GroupedNumber(rejected_));
    if (notWritten_ > 0)
        text += tr(", %1 not written (answered AE)").arg(GroupedNumber(notWritten_));
    status_->setText(text);
}

void MllpListenDock::openCurrent() {
    const QModelIndex current = table_->currentIndex();
    // The current index decides, not the selection; with no current index nothing opens.
    if (current.isValid()) open_(model_.at(current.row()).bytes);
}

void MllpListenDock::saveAll() {
    const std::optional<QString> path = saveDialog_(this);
    if (!path) return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves an existing file untouched.
    QSaveFile file(*path);
    const std::string bytes = segvane::core::JoinMessages(model_.allBytes());
    // Success needs all three: the open, a write of the full byte count, and the commit; any
    // failure reports file.errorString().
    if (file.open(QIODevice::WriteOnly) &&
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
            static_cast<qint64>(bytes.size()) &&
        file.commit()) {
        status_->setText(
            tr("Saved %1 message(s) to %2").arg(GroupedNumber(model_.rowCount()), *path));
    } else {
        status_->setText(tr("Cannot save to %1: %2").arg(*path, file.errorString()));
    }
}
