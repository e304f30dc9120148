#include "main/tray_presentation.h"

#include <QCoreApplication>

namespace tavrine {

namespace {
// The state chip's colours (connected green, connecting amber, grey), and the error red for a
// tunnel the kill switch holds down.
constexpr QRgb kConnectedRgb = 0x1C7A52;
constexpr QRgb kConnectingRgb = 0xD97706;
constexpr QRgb kDisconnectedRgb = 0x7E8A91;
constexpr QRgb kBlockedRgb = 0xDC2626;
} // namespace

TrayPresentation presentTray(const TrayInput &input)
{
    TrayPresentation shown;
    switch (input.state) {
    case VPNState::connected:
        shown.dotColour = QColor(kConnectedRgb);
        shown.stateLine = QCoreApplication::translate("Tray", "Connected");
        shown.toggleText = QCoreApplication::translate("Tray", "Disconnect");
        shown.toggleEnabled = true;
        break;
    case VPNState::connecting:
        shown.dotColour = QColor(kConnectingRgb);
        shown.stateLine = QCoreApplication::translate("Tray", "Connecting");
        shown.toggleText = QCoreApplication::translate("Tray", "Connecting...");
        break;
    case VPNState::disconnecting:
        shown.dotColour = QColor(kDisconnectedRgb);
        shown.stateLine = QCoreApplication::translate("Tray", "Disconnecting");
        shown.toggleText = QCoreApplication::translate("Tray", "Disconnecting...");
        break;
    case VPNState::disconnected:
    case VPNState::error:
        shown.dotColour = QColor(input.blocked ? kBlockedRgb : kDisconnectedRgb);
        shown.stateLine = input.blocked
                              ? QCoreApplication::translate("Tray", "Blocked: connection lost, kill switch active")
                              : QCoreApplication::translate("Tray", "Disconnected");
        shown.toggleText = QCoreApplication::translate("Tray", "Connect");
        shown.toggleEnabled = true;
        shown.toggleConnects = true;
        break;
    }
    const auto location =
        input.locationName.isEmpty() ? QCoreApplication::translate("Tray", "none selected") : input.locationName;
    shown.locationLine = QCoreApplication::translate("Tray", "Location: %1").arg(location);
    //: The tray icon's tooltip: the product's name, then the state and the location.
    shown.toolTip = QCoreApplication::translate("Tray", "Tavrine VPN\n%1 · %2").arg(shown.stateLine, location);
    return shown;
}

} // namespace tavrine
