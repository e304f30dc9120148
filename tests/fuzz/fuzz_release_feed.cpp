// The release feed's answer, read with regular expressions as it arrives.

#include "services/updates/release_parser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString assetName = QStringLiteral("Tavrine-Windows.zip");
    static const QString fallbackPage = QStringLiteral("https://github.com/morrowfen/Tavrine/releases/latest");
    const auto body = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto release = tavrine::parseRelease(body, assetName, fallbackPage);
    if (release && release->downloadUrl() && !release->downloadUrl()->endsWith(assetName))
        std::abort(); // a download must be this platform's asset
    return 0;
}
