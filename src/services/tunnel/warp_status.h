#pragma once

// Reading the status text of `warp-cli`, the WARP service's own command-line client, which is
// only ever asked for its status or told to disconnect.

#include <QString>

namespace tavrine {

// The state word of the first line that starts with "status update:" (trimmed, lower case,
// e.g. "connected"); without such a line, the whole text in lower case.
QString parseWarpStatus(const QString &output);

} // namespace tavrine
