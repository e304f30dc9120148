#pragma once

#include <QByteArray>
#include <QString>

namespace tavrine::sandbox {

// A fresh bearer token: 32 random bytes, base64url without padding.
QString newAccessToken();

// What the state keeps instead of the token: its SHA-256, in lowercase hex.
QByteArray accessTokenDigest(const QString &token);

// A fresh account ID: 16 random decimal digits, the first one not 0.
QString newAccountId();

} // namespace tavrine::sandbox
