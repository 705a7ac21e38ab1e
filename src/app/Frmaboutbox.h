#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

#include "form/version_info.h"

namespace Ui {
class TfrmAbout;
}

// The About box: the product picture, the program's version information and its web address,
// which a double click on it opens. Its content is settled when it is constructed.
class TfrmAbout : public QDialog {
    Q_OBJECT

public:
    // Receives the whole displayed line the web address was double-clicked in.
    using WebLauncher = std::function<void(const QString& line)>;

    // A box over the program's own version information that opens the address in the browser.
    explicit TfrmAbout(QWidget* parent = nullptr);
    // A box over other version information (nullptr: the program has none) and another launcher.
    TfrmAbout(const segvane::core::VersionInfo* versionInfo, WebLauncher launcher,
              QWidget* parent = nullptr);
    ~TfrmAbout() override;

private:
    void FormCreate(const segvane::core::VersionInfo* versionInfo);
    void reVerInfoMouseDown();
    void ShowProductPicture();

    std::unique_ptr<Ui::TfrmAbout> ui;
    WebLauncher launcher_;
};

// Help > About: shows a new About box modally, centred on the main window, and destroys it once
// it is closed.
void ShowAboutBox(QWidget* mainWindow);
