#pragma once

// Files that hold identifiers of the user (account ID, device ID) are for that user's eyes
// only, whatever the umask says.

#include <QString>

namespace tavrine::platform {

// Creates `filePath` when missing (its folder too, readable by the owner only) and leaves it
// readable and writable by its owner alone, also when it existed with wider rights. Its
// content is left as it is. False when that could not be done. On Windows a no-op that
// returns true: the preferences live in the user's own registry hive there, not in a file.
bool restrictToOwner(const QString &filePath);

} // namespace tavrine::platform
