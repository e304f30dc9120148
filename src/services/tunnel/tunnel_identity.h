#pragma once

// Reading the tunnel client's configuration file for the one thing this application needs
// from it: whether it holds an identity.

#include <QByteArray>

namespace tavrine {

// True when the file's JSON holds a non-empty text "private_key", inside "account" when that
// member is present and not null, else at the top level. Never throws: anything else is false.
bool holdsPrivateKey(const QByteArray &fileContents);

} // namespace tavrine
