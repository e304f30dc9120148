#include "main/tray_presentation.h"

#include "screens/connection_presentation.h"

#include <QCoreApplication>

namespace tavrine {

TrayPresentation presentTray(const TrayInput &input)
{
    namespace shown_as = connection_presentation;
    TrayPresentation shown;
    // The icon's dot takes the light table's colours: the panel it sits on is not the app's.
    const auto blocked = input.blocked && (input.state == VPNState::disconnected || input.state == VPNState::error);
    shown.dotColour = palette(ColourScheme::light).colour(shown_as::trayDotRole(shown_as::tone(input.state, blocked)));
    shown.stateLine = shown_as::name(input.state, blocked);
    shown.toggleText = shown_as::actionLabel(input.state);
    shown.toggleEnabled = input.state != VPNState::connecting && input.state != VPNState::disconnecting;
    shown.toggleConnects = input.state == VPNState::disconnected || input.state == VPNState::error;
    const auto location =
        input.locationName.isEmpty() ? QCoreApplication::translate("Tray", "none selected") : input.locationName;
    shown.locationLine = QCoreApplication::translate("Tray", "Location: %1").arg(location);
    //: The tray icon's tooltip: the product's name, then the state and the location.
    shown.toolTip = QCoreApplication::translate("Tray", "Tavrine VPN\n%1 · %2").arg(shown.stateLine, location);
    return shown;
}

} // namespace tavrine
