#include "platform/owner_only_file.h"

namespace tavrine::platform {

// The preferences are registry values under HKEY_CURRENT_USER, which only the user (and the
// system's administrators) may read: there is no file to restrict.
bool restrictToOwner(const QString &)
{
    return true;
}

} // namespace tavrine::platform
