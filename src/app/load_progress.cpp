/*
 * Shows a progress bar with a Cancel button for a load started by Watch. A single-shot timer waits
 * kShowAfterMs; then the bar is filled, shown and polled again every kUpdateMs. Stop cancels both
 * timers and hides the widget, so a load that ends sooner is never seen.
 */
#include "load_progress.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

namespace {

constexpr int kUpdateMs = 100;
constexpr int kSteps = 1000;  // the bar counts thousandths: file sizes overflow its int range

}  // namespace

LoadProgress::LoadProgress(QWidget* parent)
    : QWidget(parent), bar_(new QProgressBar(this)), cancel_(new QPushButton(tr("Cancel"), this)) {
    bar_->setObjectName(QStringLiteral("loadProgressBar"));
    bar_->setRange(0, kSteps);
    cancel_->setObjectName(QStringLiteral("cancelLoadButton"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar_);
    layout->addWidget(cancel_);
    hide();
    showTimer_.setSingleShot(true);
    connect(&showTimer_, &QTimer::timeout, this, [this] {
        Update();
        show();
        updateTimer_.start(kUpdateMs);
    });
    connect(&updateTimer_, &QTimer::timeout, this, &LoadProgress::Update);
    connect(cancel_, &QPushButton::clicked, this, &LoadProgress::cancelRequested);
}

void LoadProgress::Watch(Poll poll) {
    poll_ = std::move(poll);
    bar_->setValue(0);
    showTimer_.start(kShowAfterMs);
}

void LoadProgress::Stop() {
    showTimer_.stop();
    updateTimer_.stop();
    hide();
}

void LoadProgress::Update() {
    const auto [done, total] = poll_();
    // Example: 1,500,000,000 of 3,000,000,000 bytes gives 500 of 1000 steps, half the bar; a total
    // of zero gives 0 rather than dividing by it.
    bar_->setValue(total == 0 ? 0 : static_cast<int>(done * kSteps / total));
}
