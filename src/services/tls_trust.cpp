#include "services/extra_ca_tls.h"

#include <QDebug>
#include <QFileInfo>
#include <QSslCertificate>

namespace tavrine {

QSslConfiguration tlsTrustingExtraCa(const QString &caFile)
{
    auto tls = QSslConfiguration::defaultConfiguration();
    if (caFile.isEmpty() || !QFileInfo::exists(caFile))
        return tls;
    const auto extraCas = QSslCertificate::fromPath(caFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    if (extraCas.isEmpty()) {
        qDebug().noquote() << QStringLiteral("No certificate in %1; trusting the system CAs only").arg(caFile);
        return tls;
    }
    // Setting a CA list ends the loading of system CAs on demand, so they are named explicitly.
    tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + extraCas);
    return tls;
}

} // namespace tavrine
