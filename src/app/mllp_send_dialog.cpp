/*
 * Sends a chosen scope of the editor's messages over MLLP and lists the answers. send checks the
 * destination and the optional TLS fingerprint, gets the messages from the messages_ callback,
 * records each one's control id, resets the answer state and starts a new MllpSender. Its answered
 * signal fills the table through showAnswer, while finished, failed and connectFailed each end the
 * run through finish. finish is the one place sender_ is released, so sender_ is non-null while a
 * run is going, which isSending reports. The destination box keeps the used destinations, most
 * recent first, for destinations and setDestinations.
 */
#include "mllp_send_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "grouped_number.h"
#include "mllp/mllp_ack.h"
#include "mllp/mllp_endpoint.h"
#include "mllp_sender.h"
#include "reported.h"

using segvane::core::SendScope;

using segvane::app::GroupedNumber;

namespace {

// How many destinations the host field offers.
constexpr int kKeptDestinations = 10;

// Sets the object name and returns the same widget, so creating and naming fit in one assignment.
template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

}  // namespace

MllpSendDialog::MllpSendDialog(Messages messages, OpenMessage open, QWidget* parent)
    : QDialog(parent), messages_(std::move(messages)), open_(std::move(open)) {
    setObjectName(QStringLiteral("MllpSendDialog"));
    setWindowTitle(tr("Send Messages"));

    destination_ = Named(new QComboBox(this), "MllpDestination");
    destination_->setEditable(true);
    // Typing adds no entry; only remember does, once a send has passed its checks and has
    // messages.
    destination_->setInsertPolicy(QComboBox::NoInsert);
    destination_->lineEdit()->setPlaceholderText(QStringLiteral("127.0.0.1:2575"));
    caret_ = Named(new QRadioButton(tr("Message at the &caret"), this), "MllpScopeCaret");
    selection_ = Named(new QRadioButton(tr("S&elected messages"), this), "MllpScopeSelection");
    all_ = Named(new QRadioButton(tr("&All messages"), this), "MllpScopeAll");
    caret_->setChecked(true);
    tls_ = Named(new QCheckBox(tr("Use T&LS"), this), "MllpTls");
    fingerprint_ = Named(new QLineEdit(this), "MllpFingerprint");
    fingerprint_->setPlaceholderText(tr("SHA-256 of the listener's certificate (optional)"));
    // Stays disabled until TLS is checked, through the toggled connection below; send reads it
    // only when TLS is on.
    fingerprint_->setEnabled(false);
    timeout_ = Named(new QSpinBox(this), "MllpTimeout");
    // Seconds to wait for each answer, 1 to 3600; send passes it as std::chrono::seconds.
    timeout_->setRange(1, 3600);
    timeout_->setValue(10);
    timeout_->setSuffix(tr(" s"));

    auto* form = new QFormLayout;
    form->addRow(tr("&To (host:port):"), destination_);
    auto* scope = new QVBoxLayout;
    scope->addWidget(caret_);
    scope->addWidget(selection_);
    scope->addWidget(all_);
    form->addRow(tr("Send:"), scope);
    form->addRow(tls_, fingerprint_);
    form->addRow(tr("&Wait for each answer:"), timeout_);

    // Four columns, matching the cells showAnswer fills: the message's number from 1, its MSH-10,
    // and the answer's code and text.
    answersTable_ = Named(new QTableWidget(0, 4, this), "MllpAnswers");
    answersTable_->setHorizontalHeaderLabels({tr("#"), tr("MSH-10"), tr("MSA-1"), tr("MSA-3")});
    answersTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    answersTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    answersTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    answersTable_->setTabKeyNavigation(false);  // Tab moves on; the arrows move within
    answersTable_->verticalHeader()->hide();
    answersTable_->horizontalHeader()->setStretchLastSection(true);
    status_ = Named(new QLabel(this), "MllpSendStatus");

    send_ = Named(new QPushButton(tr("&Send"), this), "MllpSend");
    send_->setDefault(true);
    stop_ = Named(new QPushButton(tr("Sto&p"), this), "MllpStop");
    stop_->setEnabled(false);
    openAnswer_ = Named(new QPushButton(tr("&Open Answer in Editor"), this), "MllpOpenAnswer");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(send_, QDialogButtonBox::ActionRole);
    buttons->addButton(stop_, QDialogButtonBox::ActionRole);
    buttons->addButton(openAnswer_, QDialogButtonBox::ActionRole);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(answersTable_, 1);
    layout->addWidget(status_);
    layout->addWidget(buttons);

    connect(tls_, &QCheckBox::toggled, fingerprint_, &QLineEdit::setEnabled);
    connect(send_, &QPushButton::clicked, this, Reported(this, &MllpSendDialog::send));
    connect(stop_, &QPushButton::clicked, this, Reported(this, &MllpSendDialog::stop));
    connect(openAnswer_, &QPushButton::clicked, this,
            Reported(this, &MllpSendDialog::openCurrentAnswer));
    connect(answersTable_, &QTableWidget::cellDoubleClicked, this,
            Reported(this, &MllpSendDialog::openCurrentAnswer));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void MllpSendDialog::send() {
    // An unreadable destination leaves everything as it was: nothing is remembered and no sender
    // is made.
    const std::optional<segvane::core::Endpoint> endpoint =
        segvane::core::ParseEndpoint(destination_->currentText().trimmed().toStdString());
    if (!endpoint) {
        status_->setText(tr("Write where to send as HOST:PORT, such as 127.0.0.1:2575."));
        return;
    }
    segvane::net::ClientTls tls;
    tls.enabled = tls_->isChecked();
    // With TLS on, a blank fingerprint leaves pinnedSha256 unset; a non-blank one must parse or
    // sending stops here.
    if (tls.enabled && !fingerprint_->text().trimmed().isEmpty()) {
        const auto pin = segvane::net::ParseSha256Fingerprint(fingerprint_->text().trimmed());
        if (!pin) {
            status_->setText(tr("A SHA-256 fingerprint has 64 hex digits."));
            return;
        }
        tls.pinnedSha256 = *pin;
    }
    // All is tested before Selection, and Caret is what remains.
    const SendScope scope = all_->isChecked()         ? SendScope::All
                            : selection_->isChecked() ? SendScope::Selection
                                                      : SendScope::Caret;
    std::vector<std::string> messages = messages_(scope);
    if (messages.empty()) {
        status_->setText(tr("There is no message to send there."));
        return;
    }
    // The destination is remembered in FormatEndpoint's form, and only after every check has
    // passed and there are messages, so a mistyped one never enters the list.
    remember(QString::fromStdString(segvane::core::FormatEndpoint(*endpoint)));
    controlIds_.clear();
    // controlIds_ follows the order messages_ returned; showAnswer and the failed handler look it
    // up with the sender's message index.
    for (const std::string& message : messages) {
        controlIds_.push_back(segvane::core::ReadControlId(message));
    }
    answers_.clear();
    answersTable_->setRowCount(0);
    // Each run starts afresh: allAccepted_ stays true until an answer's code is neither AA nor CA.
    allAccepted_ = true;
    strayAnswers_ = 0;

    // A new sender for each run, parented to the dialog; finish releases it with deleteLater.
    sender_ = new segvane::net::MllpSender(this);
    connect(sender_, &segvane::net::MllpSender::strayAnswer, this,
            [this](const QByteArray&, const QString&) { ++strayAnswers_; });
    // count is taken before messages is moved into start below, and captured by value for the
    // finished text.
    const int count = static_cast<int>(messages.size());
    connect(sender_, &segvane::net::MllpSender::answered, this, &MllpSendDialog::showAnswer);
    connect(sender_, &segvane::net::MllpSender::finished, this, [this, count] {
        finish(allAccepted_
                   ? tr("%1 message(s) sent, all accepted.").arg(GroupedNumber(count))
                   : tr("%1 message(s) sent, not all accepted.").arg(GroupedNumber(count)));
    });
    connect(sender_, &segvane::net::MllpSender::failed, this,
            [this](int index, const QString& reason) {
                finish(tr("Message %1 (%2): %3")
                           .arg(index + 1)
                           .arg(QString::fromStdString(controlIds_[index]), reason));
            });
    connect(sender_, &segvane::net::MllpSender::connectFailed, this,
            [this, endpoint = *endpoint](const QString& reason) {
                finish(tr("Cannot connect to %1: %2")
                           .arg(QString::fromStdString(segvane::core::FormatEndpoint(endpoint)),
                                reason));
            });
    send_->setEnabled(false);
    stop_->setEnabled(true);
    status_->setText(tr("Sending %1 message(s)...").arg(GroupedNumber(count)));
    sender_->start(QString::fromStdString(endpoint->host), endpoint->port, std::move(messages), tls,
                   std::chrono::seconds(timeout_->value()));
}

void MllpSendDialog::showAnswer(int index, const QByteArray& answer) {
    // Answers are kept in arrival order, one per table row, so openCurrentAnswer maps a row
    // straight to answers_.
    answers_.emplace_back(answer.constData(), answer.size());
    const segvane::core::AckFields ack = segvane::core::ReadAckFields(answers_.back());
    // Answers AA, CA, AE turn allAccepted_ false at the third, and the finished handler then
    // reports not all accepted.
    allAccepted_ = allAccepted_ && (ack.code == "AA" || ack.code == "CA");
    const int row = answersTable_->rowCount();
    answersTable_->insertRow(row);
    const QString cells[] = {QString::number(index + 1), QString::fromStdString(controlIds_[index]),
                             QString::fromStdString(ack.code), QString::fromStdString(ack.text)};
    for (int column = 0; column < 4; ++column) {
        answersTable_->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    // Shows the answered message's place out of all sent, such as 3 of 10.
    status_->setText(tr("%1 of %2 answered...").arg(index + 1).arg(controlIds_.size()));
}

void MllpSendDialog::stop() {
    // Without a run there is nothing to stop; otherwise the sender is aborted and finish reports
    // how many answers arrived.
    if (sender_ == nullptr) return;
    sender_->abort();
    finish(tr("Stopped after %n answer(s).", nullptr, static_cast<int>(answers_.size())));
}

void MllpSendDialog::finish(const QString& status) {
    // deleteLater because finish runs from the sender's own signals.
    sender_->deleteLater();
    sender_ = nullptr;
    send_->setEnabled(true);
    stop_->setEnabled(false);
    // Answers counted by the strayAnswer connection are noted after the status; with none the
    // status stands alone.
    status_->setText(strayAnswers_ == 0
                         ? status
                         : status + tr(" %n answer(s) for no message sent did not count.", nullptr,
                                       strayAnswers_));
}

void MllpSendDialog::openCurrentAnswer() {
    const int row = answersTable_->currentRow();
    // The row is checked because currentRow is -1 when no row is current.
    if (row >= 0 && row < static_cast<int>(answers_.size())) {
        open_(answers_[static_cast<std::size_t>(row)]);
    }
}

void MllpSendDialog::remember(const QString& destination) {
    // Moves the destination to the front: an equal entry is removed before insertion at 0, then
    // entries beyond kKeptDestinations are dropped, so with ten kept a new one pushes out the
    // oldest.
    const int known = destination_->findText(destination);
    if (known >= 0) destination_->removeItem(known);
    destination_->insertItem(0, destination);
    while (destination_->count() > kKeptDestinations) destination_->removeItem(kKeptDestinations);
    destination_->setCurrentIndex(0);
}

QStringList MllpSendDialog::destinations() const {
    QStringList used;
    for (int i = 0; i < destination_->count(); ++i) used << destination_->itemText(i);
    return used;
}

void MllpSendDialog::setDestinations(const QStringList& used) {
    destination_->clear();
    // Only the first kKeptDestinations are taken; an empty list leaves the field blank with index
    // -1.
    destination_->addItems(used.mid(0, kKeptDestinations));
    destination_->setCurrentIndex(used.isEmpty() ? -1 : 0);
}
