#include "theme/app_theme.h"

#include <QDir>
#include <QFontDatabase>

namespace tavrine {

QStringList AppTheme::installFonts()
{
    QStringList families;
    const auto files = QDir(QStringLiteral(":/fonts")).entryList({QStringLiteral("*.ttf")});
    for (const auto &file : files) {
        const auto id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/") + file);
        if (id < 0) {
            qWarning("Could not load embedded font %s", qPrintable(file));
            continue;
        }
        for (const auto &family : QFontDatabase::applicationFontFamilies(id)) {
            if (!families.contains(family))
                families.append(family);
        }
    }
    return families;
}

} // namespace tavrine
