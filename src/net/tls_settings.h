#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <optional>

namespace segvane::net {

// How a sender secures its connection. Without TLS the bytes go in plain TCP. With it the
// listener's certificate must be trusted by the system, or by the certificates given here
// (which then replace the system's), or have exactly the pinned SHA-256 digest (then nothing
// else about it is checked: the pin is the trust).
struct ClientTls {
    bool enabled = false;
    QList<QSslCertificate> caCertificates;
    QByteArray pinnedSha256;
};

// The PEM certificates of a file; nullopt with error set when it cannot be read or holds none.
std::optional<QList<QSslCertificate>> ReadCertificates(const QString& path, QString* error);

// A SHA-256 fingerprint as 64 hex digits, in pairs separated by colons or not, either case.
std::optional<QByteArray> ParseSha256Fingerprint(const QString& text);

// A listener's configuration from its PEM certificate (the first one of the file; the rest form
// its chain) and its unencrypted PEM private key (RSA, EC or DSA).
std::optional<QSslConfiguration> ServerTlsConfiguration(const QString& certificateFile,
                                                        const QString& keyFile, QString* error);

}  // namespace segvane::net
