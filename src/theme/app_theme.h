#pragma once

#include <QStringList>

namespace tavrine {

// The embedded type families, registered with the font database.
class AppTheme
{
public:
    // Registers the embedded fonts; returns the family names the font database reports.
    static QStringList installFonts();
};

} // namespace tavrine
