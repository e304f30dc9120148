import QtQuick
import QtQuick.Controls.Basic
import Tavrine

// Third tab: the connection settings, fixed facts about the network, the account entries,
// the version with the update state, support and legal entries. Every value comes from a
// service; the tab follows their notifications. Pages it opens are requested from the window
// through `pageRequested` ("account", "devices", "terms", "privacy").
Item {
    id: screen

    signal pageRequested(string page)

    SettingsScreenModel {
        id: model
        accountService: AccountService
        updateService: UpdateService
        onNotice: (text) => notice.show(text, Theme.noticeDefaultDurationMs)
        onUpdateOffered: updateDialog.open()
    }

    // The automatic update check runs once, after the tab's first frame.
    Component.onCompleted: model.runAutomaticUpdateCheckAfterNextFrame(screen.Window.window)

    ScrollView {
        id: scroller
        objectName: "settingsScroll"
        anchors.fill: parent
        contentWidth: availableWidth

        Column {
            id: page
            width: scroller.availableWidth
            padding: Theme.pagePadding
            spacing: 8

            readonly property real cardWidth: width - 2 * padding

            SettingsSectionLabel {
                label: "Settings"
                bottomPadding: 4
            }

            AccountCard {
                objectName: "accountCard"
                visible: model.signedIn
                width: page.cardWidth
                accountIdCaption: model.accountIdCaption
                onClicked: screen.pageRequested("account")
            }

            SettingsSectionLabel { label: "Security"; topPadding: 12 }
            SettingsCard {
                width: page.cardWidth

                SwitchTile {
                    objectName: "killSwitchTile"
                    switchObjectName: "killSwitchSwitch"
                    iconName: "shield"
                    title: "Kill Switch"
                    // Says so when this run cannot block at all: nothing claims a block that is not there.
                    subtitle: VPNService.killSwitchSubtitle
                    isOn: VPNService.killSwitch
                    onToggled: (value) => VPNService.changeKillSwitch(value)
                }
                SwitchTile {
                    objectName: "autoConnectTile"
                    switchObjectName: "autoConnectSwitch"
                    dividerAbove: true
                    iconName: "sync"
                    title: "Auto-Connect"
                    subtitle: "Connect on app launch"
                    isOn: VPNService.autoConnect
                    onToggled: (value) => VPNService.changeAutoConnect(value)
                }
            }

            SettingsSectionLabel { label: "App"; topPadding: 12 }
            SettingsCard {
                width: page.cardWidth

                SwitchTile {
                    objectName: "launchAtLoginTile"
                    switchObjectName: "launchAtLoginSwitch"
                    iconName: "login"
                    title: "Launch at Login"
                    subtitle: "Start in the tray when you log in"
                    isOn: model.launchAtLogin
                    onToggled: (value) => model.setLaunchAtLogin(value)
                }
            }

            SettingsSectionLabel { label: "Network"; topPadding: 12 }
            SettingsCard {
                width: page.cardWidth

                // What this tunnel really is: the MASQUE client carries traffic over HTTP/3,
                // whose QUIC transport is encrypted with TLS 1.3; names go to 1.1.1.1 through it.
                InfoTile { iconName: "dns"; title: "DNS"; value: "1.1.1.1" }
                InfoTile {
                    objectName: "protocolTile"
                    valueObjectName: "protocolValue"
                    dividerAbove: true
                    iconName: "lock"
                    title: "Protocol"
                    value: "MASQUE over HTTP/3"
                }
                InfoTile {
                    objectName: "encryptionTile"
                    valueObjectName: "encryptionValue"
                    dividerAbove: true
                    iconName: "lock-plus"
                    title: "Encryption"
                    value: "TLS 1.3"
                }
            }

            SettingsSectionLabel { label: "Account"; topPadding: 12 }
            SettingsCard {
                objectName: "accountSection"
                width: page.cardWidth

                ActionTile {
                    objectName: "createAccountTile"
                    visible: !model.signedIn
                    iconName: "person-add"
                    title: "Create Account"
                    onClicked: pinDialog.open()
                }
                ActionTile {
                    objectName: "accountDetailsTile"
                    visible: model.signedIn
                    iconName: "person-outline"
                    title: "Account Details"
                    onClicked: screen.pageRequested("account")
                }
                ActionTile {
                    objectName: "manageDevicesTile"
                    visible: model.signedIn
                    dividerAbove: true
                    iconName: "devices"
                    title: "Manage Devices"
                    onClicked: screen.pageRequested("devices")
                }
                ActionTile {
                    objectName: "signOutTile"
                    visible: model.signedIn
                    dividerAbove: true
                    isDestructive: true
                    iconName: "logout"
                    title: "Sign Out"
                    onClicked: signOutDialog.open()
                }
            }

            SettingsSectionLabel { label: "About"; topPadding: 12 }
            SettingsCard {
                width: page.cardWidth

                InfoTile {
                    objectName: "versionTile"
                    valueObjectName: "versionValue"
                    iconName: "info"
                    title: "Version"
                    value: model.versionText
                }
                ActionTile {
                    objectName: "updateTile"
                    dividerAbove: true
                    isAccent: model.hasUpdate
                    iconName: model.hasUpdate ? "download" : "refresh"
                    title: model.hasUpdate ? "Update Available" : "Check for Updates"
                    onClicked: model.checkForUpdates()
                }
                ActionTile {
                    objectName: "reportBugTile"
                    dividerAbove: true
                    iconName: "bug"
                    title: "Report a Bug"
                    onClicked: model.reportBug()
                }
                ActionTile {
                    objectName: "logFolderTile"
                    dividerAbove: true
                    iconName: "folder"
                    title: "Open Log Folder"
                    onClicked: model.openLogFolder()
                }
                ActionTile {
                    objectName: "suggestionTile"
                    dividerAbove: true
                    iconName: "lightbulb"
                    title: "Send a Suggestion"
                    onClicked: model.sendSuggestion()
                }
                InfoTile {
                    objectName: "supportTile"
                    dividerAbove: true
                    iconName: "mail"
                    title: "Support"
                    value: BuildInfo.supportEmail
                }
                ActionTile {
                    objectName: "termsTile"
                    dividerAbove: true
                    iconName: "document"
                    title: "Terms of Service"
                    onClicked: screen.pageRequested("terms")
                }
                ActionTile {
                    objectName: "privacyTile"
                    dividerAbove: true
                    iconName: "shield-info"
                    title: "Privacy Policy"
                    onClicked: screen.pageRequested("privacy")
                }
            }

            Item {
                width: page.cardWidth
                height: footer.implicitHeight + 32

                Row {
                    id: footer
                    objectName: "settingsFooter"
                    anchors.centerIn: parent
                    spacing: 8

                    TavrineLogo {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 16
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Tavrine VPN"
                        color: Theme.grey
                        font.family: Theme.displayFamily
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        font.letterSpacing: 0.5
                    }
                }
            }
        }
    }

    PinDialog {
        id: pinDialog
        objectName: "pinDialog"
        acceptable: model.isAcceptablePin(pin)
        onPinEntered: (pin) => model.createAccount(pin)
    }

    SignOutDialog {
        id: signOutDialog
        objectName: "signOutDialog"
        cancelObjectName: "signOutCancel"
        confirmObjectName: "signOutConfirm"
    }

    UpdateDialog {
        id: updateDialog
        objectName: "updateDialog"
        text: model.offeredUpdateText
        onUpdateChosen: model.installOfferedUpdate()
    }

    Notice {
        id: notice
        objectName: "settingsNotice"
        anchors.fill: parent
        bottomMargin: 12
        z: 1
    }
}
