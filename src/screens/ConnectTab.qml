import QtQuick
import Tavrine

// First tab: the connection state, the exit location on the map, the location selector and
// picker, the connect button and, only while connected, the connection's figures; while the
// kill switch blocks traffic without a tunnel, a line that says so, with a Disconnect.
// Everything shown comes from VPNService and AccountService; every action
// is a call on the controller, or opens the sign-in sheet when there is no account yet.
Item {
    id: tab

    // The state dot's breathing value (0..1), owned by HomeScreen so it outlives tab switches.
    property real pulse: 0
    // Whether anything on screen shows the pulse now.
    readonly property bool glowShown: chip.glowShown

    readonly property bool hasSelection: VPNService.selectedServerId.length > 0

    function openSignInSheet() {
        const sheet = signInSheetComponent.createObject(tab) as SignInSheet
        // Each opening starts afresh; closing drops what was typed.
        sheet.closed.connect(sheet.destroy)
        sheet.open()
    }

    ConnectTabModel {
        id: tabModel
        objectName: "connectTabModel"
        vpnService: VPNService
        accountService: AccountService
        languageService: LanguageService
        onSignInRequested: tab.openSignInSheet()
    }

    Component {
        id: signInSheetComponent
        SignInSheet { objectName: "signInSheet" }
    }

    PageScrollView {
        id: scroller
        objectName: "connectScroll"
        anchors.fill: parent
        contentWidth: availableWidth

        Column {
            width: scroller.availableWidth
            padding: Theme.pagePadding
            spacing: 16

            readonly property real innerWidth: width - leftPadding - rightPadding

            // Header: the mark and the title at the left, the state chip at the right.
            Item {
                width: parent.innerWidth
                height: Math.max(titleRow.height, chip.height)

                Row {
                    id: titleRow
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10

                    TavrineLogo {
                        dark: Theme.dark
                        Accessible.ignored: true
                        objectName: "headerLogo"
                        anchors.verticalCenter: parent.verticalCenter
                        size: 26
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Tavrine VPN"
                        color: Theme.ink
                        font: Theme.pageTitleFont
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                }

                StateChip {
                    id: chip
                    objectName: "stateChip"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    dotColor: Appearance.colours.role(tabModel.chipDotRole)
                    labelColor: Appearance.colours.role(tabModel.chipLabelRole)
                    glowing: tabModel.chipGlows
                    label: tabModel.stateLabel
                    stateName: tabModel.stateName
                    pulse: tab.pulse
                }
            }

            MapCard {
                objectName: "mapCard"
                width: parent.innerWidth
                locations: VPNService.locations
                selectedId: VPNService.selectedServerId
                hasSelection: tab.hasSelection
                selectedName: tab.hasSelection ? VPNService.selectedServer.name : ""
                // Only the selection changes; the tunnel is left as it is.
                onServerTapped: (id) => VPNService.chooseLocation(id, VPNService.Select)
            }

            LocationSelector {
                objectName: "locationSelector"
                width: parent.innerWidth
                hasSelection: tab.hasSelection
                countryCode: tab.hasSelection ? VPNService.selectedServer.countryCode : ""
                name: tab.hasSelection ? VPNService.selectedServer.name : ""
                onClicked: picker.openWith(tabModel.connected)
            }

            RaisedButton {
                id: connectButton
                objectName: "connectButton"
                width: parent.innerWidth
                height: 48
                text: tabModel.buttonLabel
                enabled: tabModel.buttonEnabled
                fillColor: tabModel.buttonDisconnects ? Theme.ink : Theme.accent
                labelColor: tabModel.buttonDisconnects ? Theme.textOnInk : Theme.textOnAccent
                Accessible.description: tabModel.buttonDescription
                onClicked: tabModel.pressButton()

                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 10

                        Spinner {
                            objectName: "connectSpinner"
                            // The label says "Connecting..." already.
                            Accessible.ignored: true
                            visible: tabModel.buttonSpinner
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            strokeWidth: 2
                            color: connectButton.labelColor
                            opacity: 0.8
                        }
                        Text {
                            objectName: "connectButtonLabel"
                            Accessible.ignored: true
                            anchors.verticalCenter: parent.verticalCenter
                            text: connectButton.text
                            font: connectButton.font
                            color: connectButton.labelColor
                        }
                    }
                }
            }

            Text {
                objectName: "systemNotice"
                visible: text.length > 0
                width: parent.innerWidth
                text: tabModel.systemNotice
                wrapMode: Text.WordWrap
                color: Theme.slate
                font: Theme.bodyFont
            }

            // While the kill switch's block outlives the tunnel: what it means, and the way out.
            // It takes the place the statistics card has while connected.
            Rectangle {
                objectName: "blockedCard"
                visible: tabModel.trafficBlocked
                width: parent.innerWidth
                height: Math.max(52, blockedLine.implicitHeight + 24)
                color: Theme.surface
                border.width: 1
                border.color: Theme.strongLine
                radius: Theme.radiusLarge

                Text {
                    id: blockedLine
                    objectName: "blockedLine"
                    anchors.left: parent.left
                    anchors.leftMargin: 14
                    anchors.right: liftBlockButton.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: tabModel.blockedText
                    wrapMode: Text.WordWrap
                    color: Theme.ink
                    font: Theme.bodyFont
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                AppTextButton {
                    id: liftBlockButton
                    objectName: "liftBlockButton"
                    anchors.right: parent.right
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    text: tabModel.liftBlockLabel
                    onClicked: tabModel.liftBlock()
                }
            }

            StatsCard {
                objectName: "statsCard"
                visible: tabModel.connected
                width: parent.innerWidth
                sent: tabModel.sentText
                received: tabModel.receivedText
                duration: tabModel.durationText
            }
        }
    }

    LocationPicker {
        id: picker
        objectName: "locationPicker"
        locations: VPNService.locations
        onChosen: (id) => VPNService.chooseLocation(id, VPNService.Switch)
    }
}
