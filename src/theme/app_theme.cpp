#include "theme/app_theme.h"

#include "services/logging/log_categories.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QResource>

namespace tavrine {
namespace {

void registerEmbeddedFonts()
{
    const auto files = QDir(QStringLiteral(":/fonts")).entryList({QStringLiteral("*.ttf")});
    for (const auto &file : files) {
        const QResource resource(QStringLiteral(":/fonts/") + file);
        // Stored uncompressed: the font database keeps a reference to the bytes in the program
        // image, rather than a heap copy now and another for each face it opens later.
        const int id = resource.compressionAlgorithm() == QResource::NoCompression
                           ? QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                                 reinterpret_cast<const char *>(resource.data()), resource.size()))
                           : QFontDatabase::addApplicationFont(resource.fileName());
        if (id < 0)
            qCWarning(lcApp, "Could not load embedded font %s", qPrintable(file));
    }
}

} // namespace

void AppTheme::registerFonts()
{
    // Static Google TTFs name their medium and semi-bold files "Public Sans Medium" and so
    // on in the legacy name record; the font database files them under the typographic
    // family with their real weight (tst_theme checks every face with unresolvedFaces()).
    static const bool registered = [] {
        registerEmbeddedFonts();
        return true;
    }();
    Q_UNUSED(registered);
}

QStringList AppTheme::installFonts()
{
    registerFonts();
    QStringList present;
    const auto families = QFontDatabase::families();
    for (const auto family : kFamilies) {
        if (families.contains(family.toString()))
            present.append(family.toString());
    }
    return present;
}

QStringList AppTheme::unresolvedFaces()
{
    QStringList unresolved;
    for (const auto family : kFamilies) {
        for (const auto weight : kWeights) {
            QFont font(family.toString());
            font.setWeight(weight);
            font.setStyleStrategy(QFont::NoFontMerging);
            const auto face = QRawFont::fromFont(font);
            if (QFontInfo(font).family() != family || face.weight() != weight)
                unresolved.append(QStringLiteral("%1 %2").arg(family).arg(int(weight)));
        }
    }
    return unresolved;
}

} // namespace tavrine
