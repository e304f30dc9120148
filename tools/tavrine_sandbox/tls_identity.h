#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <optional>

namespace tavrine::sandbox {

struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey privateKey;
};

// Reads the PEM certificate and its unencrypted private key (EC or RSA).
// On failure returns nothing and says why in *error.
std::optional<TlsIdentity> loadTlsIdentity(const QString &certificateFile, const QString &privateKeyFile,
                                           QString *error);

} // namespace tavrine::sandbox
