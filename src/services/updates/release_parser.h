#pragma once

// Reads the release feed's answer: outside bytes, so kept apart from the service that fetches
// them (and fuzzed on its own).

#include "services/updates/update_info.h"

#include <QString>

#include <optional>

namespace tavrine {

// The release feed's latest release read from its raw JSON text with regular expressions (no
// JSON decoding, values taken as written). Nothing when the tag is missing or is not a whole
// number after an optional leading "build-". `fallbackPage` stands in for a missing "html_url".
std::optional<UpdateInfo> parseRelease(const QString &body, const QString &assetName, const QString &fallbackPage);

} // namespace tavrine
