/*
 * Picks the state word out of warp-cli's text, whatever its letter case.
 */
#include "services/tunnel/warp_status.h"

#include <QStringList>

namespace tavrine {

QString parseWarpStatus(const QString &output)
{
    static const QString kPrefix = QStringLiteral("status update:");
    const auto lines = output.split(QLatin1Char('\n'));
    for (const auto &line : lines) {
        const auto lowered = line.trimmed().toLower();
        if (lowered.startsWith(kPrefix))
            return lowered.mid(kPrefix.size()).trimmed();
    }
    // Unlike the word found above, this text is not trimmed.
    return output.toLower();
}

} // namespace tavrine
