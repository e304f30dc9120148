#pragma once

// The application's colours as two tables, light and dark, with the same roles, and the text
// colours each screen sets on each background. Theme.qml reads the current table through
// Appearance; the painted items (map, logo) are handed its colours; tst_theme_contrast checks
// every pairing below in both tables against the WCAG 2.1 contrast minimums.
//
// The light table is the design's palette. Where one of its colours is too pale to be read as
// text on the backgrounds it sits on (the grey of captions, the amber of "CONNECTING", the red
// on its own tint), the text uses a darker role of the same hue (muted, amberText, redText) and
// the original stays for dots, icons, thumbs, borders and fills.

#include <QColor>
#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace tavrine {

enum class ColourRole {
    page,       // window and app bar background
    surface,    // cards, sheets, dialogs, the navigation bar
    accentTint, // pale accent fills: selected rows, code badges
    line,       // dividers, hairlines, the switch track when off
    strongLine, // card borders, land dots, chevrons
    ink,        // titles and primary text; the fill of notices and of the Disconnect button
    slate,      // secondary text and icons, map labels, legal body text
    muted,      // captions and secondary labels (text)
    grey,       // unselected icons, the switch thumb when off, disabled fills (not text)
    accent,     // primary actions, selection, map sites, the logo's dot
    onAccent,   // text and marks on an accent fill
    green,      // connected
    amber,      // connecting: the state dot (not text)
    amberText,  // connecting: the state label
    red,        // errors and destructive actions: fills, borders, icons (not text)
    redText,    // red text: destructive titles, the error box, the devices-left badge at the limit
    onRed,      // text on a red fill
    onInk,      // text on an ink fill
    onAmber,    // text on an amber fill (the sandbox strip)
};

inline constexpr std::size_t kColourRoleCount = std::size_t(ColourRole::onAmber) + 1;

enum class ColourScheme { light, dark };

struct Palette
{
    std::array<QRgb, kColourRoleCount> colours;

    QColor colour(ColourRole role) const { return QColor(colours[std::size_t(role)]); }
};

const Palette &palette(ColourScheme scheme);

// A background as the screens make it: a role's colour, optionally under a role's colour at
// some opacity (the tinted badges and the error box).
struct Backdrop
{
    ColourRole base;
    std::optional<ColourRole> tint = std::nullopt;
    qreal tintOpacity = 0.0;

    QColor resolve(const Palette &palette) const;
};

// One kind of text on one kind of background, named by where it appears.
struct TextPairing
{
    const char *where;
    ColourRole text;
    Backdrop background;
    // Large text (WCAG: at least 18 pt, or 14 pt bold) needs 3:1 instead of 4.5:1.
    bool large = false;
};

// Every text colour on every background the screens use, in both schemes.
const QList<TextPairing> &textPairings();

// Marks that carry meaning without being text (the map's sites, the logo, the focus ring, the
// state dots): WCAG asks 3:1 against what surrounds them.
struct GraphicPairing
{
    const char *where;
    ColourRole mark;
    Backdrop background;
};

const QList<GraphicPairing> &graphicPairings();

namespace contrast {
inline constexpr qreal kNormalText = 4.5;
inline constexpr qreal kLargeText = 3.0;
inline constexpr qreal kGraphics = 3.0;

// WCAG 2.1 relative luminance of an opaque colour, 0 (black) to 1 (white).
qreal relativeLuminance(const QColor &colour);
// (lighter + 0.05) / (darker + 0.05), from 1 to 21.
qreal ratio(const QColor &a, const QColor &b);
// `over` seen through `colour` at `opacity`.
QColor blend(const QColor &colour, qreal opacity, const QColor &over);
} // namespace contrast

} // namespace tavrine
