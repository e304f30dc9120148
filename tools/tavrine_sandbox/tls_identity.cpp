/*
 * Loads a certificate chain and its private key from two PEM files into one TlsIdentity. The steps
 * run in order and the first failure ends the load with its reason in *error, so a returned
 * identity has both a certificate and a key.
 */
#include "tls_identity.h"

#include <QFile>

namespace tavrine::sandbox {
namespace {

std::optional<QByteArray> readFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2 (run tools/make-sandbox-certs.sh)")
                     .arg(path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

std::optional<TlsIdentity> loadTlsIdentity(const QString &certificateFile, const QString &privateKeyFile,
                                           QString *error)
{
    const auto certificatePem = readFile(certificateFile, error);
    if (!certificatePem)
        return std::nullopt;
    const auto keyPem = readFile(privateKeyFile, error);
    if (!keyPem)
        return std::nullopt;

    TlsIdentity identity;
    identity.chain = QSslCertificate::fromData(*certificatePem, QSsl::Pem);
    // The server's own certificate must come first in the file. value(0) yields a null certificate
    // for an empty list, which the next check catches.
    identity.certificate = identity.chain.value(0);
    if (identity.certificate.isNull()) {
        *error = QStringLiteral("%1 holds no PEM certificate").arg(certificateFile);
        return std::nullopt;
    }
    // QSslKey wants the algorithm up front; the certificate script makes EC keys, older trees RSA.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
        // A key of the other algorithm parses to a null key, so the loop moves on. No passphrase
        // is given, so an encrypted key ends in the error below.
        identity.privateKey = QSslKey(*keyPem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!identity.privateKey.isNull())
            return identity;
    }
    *error = QStringLiteral("%1 holds no unencrypted EC or RSA private key").arg(privateKeyFile);
    return std::nullopt;
}

} // namespace tavrine::sandbox
