/*
 * Takes the address WebAddressInLine finds in the line and passes it to the desktop browser. It
 * does so only if QUrl's StrictMode parse is valid, the scheme is http or https, and the host is
 * not empty.
 */
#include "web_address_launcher.h"

#include <QDesktopServices>
#include <QUrl>

#include "form/about_text.h"

void OpenWebAddressInBrowser(const QString& line) {
    const std::string text = line.toStdString();
    const QUrl url(QString::fromStdString(std::string(segvane::core::WebAddressInLine(text))),
                   QUrl::StrictMode);
    const bool web =
        url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (url.isValid() && web && !url.host().isEmpty()) QDesktopServices::openUrl(url);
}
