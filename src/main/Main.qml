import QtQuick
import QtQuick.Controls
import Tavrine

ApplicationWindow {
    id: window
    title: "Tavrine VPN"
    width: 420
    height: 820
    visible: true
    color: "#ECEEF0"

    Text { anchors.centerIn: parent; text: VPNService.errorMessage }
}
