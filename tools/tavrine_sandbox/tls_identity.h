#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <optional>

namespace tavrine::sandbox {

struct TlsIdentity {
    QSslCertificate certificate;
    // The certificate and, when the file holds them too, the ones that signed it, in order.
    QList<QSslCertificate> chain;
    QSslKey privateKey;
};

// Reads the PEM certificate (with the chain that follows it, if any) and its unencrypted
// private key (EC or RSA).
// On failure returns nothing and says why in *error.
std::optional<TlsIdentity> loadTlsIdentity(const QString &certificateFile, const QString &privateKeyFile,
                                           QString *error);

} // namespace tavrine::sandbox
