#include "theme/palette.h"

#include <cmath>

namespace tavrine {

namespace {

using R = ColourRole;

// In the order of ColourRole.
constexpr Palette kLight{{
    0xECEEF0, // page
    0xFFFFFF, // surface
    0xE7ECF7, // accentTint
    0xD8DCDD, // line
    0xC2C8CA, // strongLine
    0x0E1417, // ink
    0x4A555C, // slate
    0x5F6B72, // muted: the design's grey (#7E8A91) darkened to 4.5:1 on the page grey
    0x7E8A91, // grey
    0x163F8F, // accent
    0xFFFFFF, // onAccent
    0x1C7A52, // green
    0xD97706, // amber
    0xB45309, // amberText: #D97706 is 3.2:1 on white
    0xDC2626, // red
    0xC81E1E, // redText: #DC2626 is 4.1:1 on the page grey and on its own 10 % tint
    0xFFFFFF, // onRed
    0xFFFFFF, // onInk
    0x0E1417, // onAmber
}};

// The same roles on a near-black page: surfaces a step lighter than the page, text light, and
// the accent, green, amber and red lifted until they read on those surfaces. Filled controls
// (accent, ink, red) then carry dark labels, as light-on-light would not read.
constexpr Palette kDark{{
    0x121619, // page
    0x1B2024, // surface
    0x1E2A44, // accentTint
    0x2C3338, // line
    0x3A4248, // strongLine
    0xE6EAEC, // ink
    0xB4BEC4, // slate
    0x98A3A9, // muted
    0x6B767C, // grey
    0x8DB0F5, // accent
    0x0E1417, // onAccent
    0x5CCB95, // green
    0xF59E0B, // amber
    0xF5A524, // amberText
    0xF87171, // red
    0xF87171, // redText
    0x0E1417, // onRed
    0x0E1417, // onInk
    0x0E1417, // onAmber
}};

qreal linear(qreal channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

const Palette &palette(ColourScheme scheme)
{
    return scheme == ColourScheme::dark ? kDark : kLight;
}

QColor Backdrop::resolve(const Palette &palette) const
{
    const auto below = palette.colour(base);
    return tint ? contrast::blend(palette.colour(*tint), tintOpacity, below) : below;
}

const QList<TextPairing> &textPairings()
{
    // The tints' opacities are the screens' (Badge.qml, DevicesList.qml, SignInForm.qml,
    // NavDestination.qml).
    static const QList<TextPairing> pairings{
        {"titles and primary text on cards, sheets and dialogs", R::ink, {R::surface}},
        {"primary text on the page (fields of the rename dialog, tab titles)", R::ink, {R::page}},
        {"primary text on selected rows and the devices help box", R::ink, {R::accentTint}},
        {"secondary text on cards (sign-in subtitle, map labels)", R::slate, {R::surface}},
        {"legal body text and location count on the page", R::slate, {R::page}},
        {"captions, subtitles, values and placeholders on cards", R::muted, {R::surface}},
        {"section captions and empty-page hints on the page", R::muted, {R::page}},
        {"captions on selected rows", R::muted, {R::accentTint}},
        {"text buttons, selected navigation label, the selected row's code", R::accent, {R::surface}},
        {"legal document headings, text buttons on the page", R::accent, {R::page}, true},
        {"codes on tinted badges (location selector, device count)", R::accent, {R::accentTint}},
        {"the selected navigation label on its indicator", R::accent, {R::surface, R::accent, 0.08}},
        {"the CONNECTED state label", R::green, {R::surface}},
        {"green badges: THIS, WILL RECONNECT, devices left", R::green, {R::surface, R::green, 0.1}},
        {"the CONNECTING state label", R::amberText, {R::surface}},
        {"destructive titles on cards (Sign Out in Settings)", R::redText, {R::surface}},
        {"the Account page's Sign Out button on the page", R::redText, {R::page}},
        {"the devices-left badge at the limit", R::redText, {R::surface, R::red, 0.1}},
        {"the sign-in sheet's error box", R::redText, {R::surface, R::red, 0.08}},
        {"labels of raised buttons, the selected picker code", R::onAccent, {R::accent}},
        {"notices, the Disconnect button's label", R::onInk, {R::ink}},
        {"the Remove Device button, failure notices", R::onRed, {R::red}},
        {"the sandbox build's strip", R::onAmber, {R::amber}},
    };
    return pairings;
}

const QList<GraphicPairing> &graphicPairings()
{
    static const QList<GraphicPairing> pairings{
        {"map sites on the map", R::accent, {R::surface}},
        {"the logo's brackets in the header", R::ink, {R::page}},
        {"the logo's brackets on the sign-in sheet", R::ink, {R::surface}},
        {"the logo's dot in the header", R::accent, {R::page}},
        {"the logo's dot on the sign-in sheet", R::accent, {R::surface}},
        {"the focus ring on the page", R::accent, {R::page}},
        {"the focus ring on cards", R::accent, {R::surface}},
        {"the switch track when on", R::accent, {R::surface}},
    };
    return pairings;
}

namespace contrast {

qreal relativeLuminance(const QColor &colour)
{
    const auto rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

qreal ratio(const QColor &a, const QColor &b)
{
    const auto la = relativeLuminance(a);
    const auto lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor blend(const QColor &colour, qreal opacity, const QColor &over)
{
    const auto mix = [opacity](qreal top, qreal bottom) { return opacity * top + (1.0 - opacity) * bottom; };
    const auto a = colour.toRgb();
    const auto b = over.toRgb();
    return QColor::fromRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
                            float(mix(a.blueF(), b.blueF())));
}

} // namespace contrast

} // namespace tavrine
