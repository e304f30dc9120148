#pragma once

// Removes from a log message whatever looks like a secret, before it is written anywhere a
// user may send on. The code never logs tokens, PINs, keys or request bodies on purpose; this
// is the second line of defence for a message that carries one by accident (an error text that
// quotes a reply, a library's debug output). It errs on the side of hiding: a long hex or
// base64 run is hidden even when it was only an ID.

#include <QString>

namespace tavrine {

// "[hidden]" takes the place of each secret.
QString scrubSecrets(const QString &message);

} // namespace tavrine
