#include "main/tray_presentation.h"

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
        shown.stateLine = QStringLiteral("Connected");
        shown.toggleText = QStringLiteral("Disconnect");
        shown.toggleEnabled = true;
        break;
    case VPNState::connecting:
        shown.dotColour = QColor(kConnectingRgb);
        shown.stateLine = QStringLiteral("Connecting");
        shown.toggleText = QStringLiteral("Connecting...");
        break;
    case VPNState::disconnecting:
        shown.dotColour = QColor(kDisconnectedRgb);
        shown.stateLine = QStringLiteral("Disconnecting");
        shown.toggleText = QStringLiteral("Disconnecting...");
        break;
    case VPNState::disconnected:
    case VPNState::error:
        shown.dotColour = QColor(input.blocked ? kBlockedRgb : kDisconnectedRgb);
        shown.stateLine = input.blocked ? QStringLiteral("Blocked: connection lost, kill switch active")
                                        : QStringLiteral("Disconnected");
        shown.toggleText = QStringLiteral("Connect");
        shown.toggleEnabled = true;
        shown.toggleConnects = true;
        break;
    }
    const auto location = input.locationName.isEmpty() ? QStringLiteral("none selected") : input.locationName;
    shown.locationLine = QStringLiteral("Location: %1").arg(location);
    shown.toolTip = QStringLiteral("Tavrine VPN\n%1 · %2").arg(shown.stateLine, location);
    return shown;
}

} // namespace tavrine
