#pragma once

// The C++ side of the visual theme: the three embedded type families. Colours, sizes and
// component styles live in Theme.qml.

#include <QFont>
#include <QStringList>
#include <QStringView>

#include <array>

namespace tavrine {

class AppTheme
{
public:
    // The families under the names QML and the map painter ask for.
    static constexpr QStringView kSansFamily = u"Public Sans";     // running text
    static constexpr QStringView kDisplayFamily = u"Archivo";      // titles, button labels
    static constexpr QStringView kMonoFamily = u"JetBrains Mono";  // captions, codes, figures
    static constexpr std::array kFamilies{kSansFamily, kDisplayFamily, kMonoFamily};
    // Every family ships these four weights as separate files.
    static constexpr std::array kWeights{QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold};

    // Registers the embedded fonts (once per process, later calls do nothing) after the
    // application object exists. Cheap: it asks the font database nothing else, so the
    // system's fonts are not enumerated before the first frame.
    static void registerFonts();
    // registerFonts(), then which of kFamilies the font database now holds (this lists every
    // family on the system: for tests and diagnostics, not for start-up).
    static QStringList installFonts();

    // "Family weight" for each family and weight that the font database does not resolve to
    // that family's own face of that weight (a fallback family or a synthesised weight).
    // Empty when the design's type renders as intended.
    static QStringList unresolvedFaces();
};

} // namespace tavrine
