#pragma once

// TLS settings that trust an extra PEM file of CAs on top of the system's, for HTTP clients
// that must also reach the sandbox (whose CA no system knows). Verification stays on.

#include <QSslConfiguration>
#include <QString>

namespace tavrine {

// The default configuration, plus the CAs in `caFile` when that names a readable PEM file
// with at least one certificate; otherwise the default configuration unchanged.
QSslConfiguration tlsTrustingExtraCa(const QString &caFile);

} // namespace tavrine
