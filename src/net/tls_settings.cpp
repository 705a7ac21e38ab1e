/*
 * Loads a listener's TLS material from PEM files and parses fingerprints given as text; each
 * failure returns nullopt and, when the failure has a message, puts it in error.
 * ServerTlsConfiguration builds on ReadCertificates and the file reader, then tries each key
 * algorithm in turn.
 */
#include "tls_settings.h"

#include <QFile>
#include <QSslKey>

namespace segvane::net {

namespace {

// Gives the whole file, or nullopt with error set to the path followed by the reason the file
// could not be opened.
std::optional<QByteArray> ReadFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

}  // namespace

std::optional<QList<QSslCertificate>> ReadCertificates(const QString& path, QString* error) {
    const std::optional<QByteArray> pem = ReadFile(path, error);
    if (!pem) return std::nullopt;
    // The file may hold several certificates; they come back in the order they appear in the file.
    QList<QSslCertificate> certificates = QSslCertificate::fromData(*pem, QSsl::Pem);
    if (certificates.isEmpty()) {
        *error = QStringLiteral("%1: no PEM certificate in the file").arg(path);
        return std::nullopt;
    }
    return certificates;
}

// The error pointer is not used here: a malformed fingerprint only yields nullopt.
std::optional<QByteArray> ParseSha256Fingerprint(const QString& text) {
    QString hex = text;
    // Colons are removed wherever they stand, so the grouping is not checked: "ab:cd..." and
    // "abcd..." are taken alike.
    hex.remove(QLatin1Char(':'));
    // A SHA-256 digest is 32 bytes, which is 64 hex digits once the colons are gone.
    if (hex.size() != 64) return std::nullopt;
    for (const QChar c : hex) {
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))) {
            return std::nullopt;
        }
    }
    // Each pair of digits becomes one byte, so a valid text gives 32 bytes.
    return QByteArray::fromHex(hex.toLatin1());
}

std::optional<QSslConfiguration> ServerTlsConfiguration(const QString& certificateFile,
                                                        const QString& keyFile, QString* error) {
    const std::optional<QList<QSslCertificate>> chain = ReadCertificates(certificateFile, error);
    if (!chain) return std::nullopt;
    const std::optional<QByteArray> keyPem = ReadFile(keyFile, error);
    if (!keyPem) return std::nullopt;
    QSslKey key;
    // No passphrase is given, so only an unencrypted key loads; the first algorithm that gives a
    // non-null key is kept.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        key = QSslKey(*keyPem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull()) break;
    }
    if (key.isNull()) {
        *error = QStringLiteral("%1: no unencrypted PEM private key in the file").arg(keyFile);
        return std::nullopt;
    }
    // Starts from the application's default configuration, so protocol and cipher settings not
    // changed below come from it.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(*chain);
    configuration.setPrivateKey(key);
    // On the listener side this asks the client for no certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

}  // namespace segvane::net
