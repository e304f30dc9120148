import QtQuick
import Tavrine

// Third tab: the connection settings, fixed facts about the network, the account entries,
// the version with the update state, support and legal entries. Every value comes from a
// service; the tab follows their notifications. Pages it opens are requested from the window
// through `pageRequested` ("account", "devices", "terms", "privacy").
Item {
    id: screen

    signal pageRequested(string page)

    // The languages by their own names, whatever the language shown.
    readonly property var languageOptions: [
        { value: "system", label: qsTr("System") },
        //: The name of the language in itself: keep it as it is.
        { value: "en", label: qsTr("English") },
        //: The name of the language in itself: keep it as it is.
        { value: "de", label: qsTr("Deutsch") },
        //: The name of the language in itself: keep it as it is.
        { value: "fr", label: qsTr("Français") }
    ]
    readonly property var appearanceOptions: [
        { value: "system", label: qsTr("System") },
        { value: "light", label: qsTr("Light") },
        { value: "dark", label: qsTr("Dark") }
    ]

    function labelOf(options, value) {
        for (const option of options) {
            if (option.value === value)
                return option.label
        }
        return ""
    }

    SettingsScreenModel {
        id: model
        accountService: AccountService
        updateService: UpdateService
        vpnService: VPNService
        languageService: LanguageService
        onNotice: (text) => notice.show(text, Theme.noticeDefaultDurationMs)
        onUpdateOffered: updateDialog.open()
    }

    // The automatic update check runs once, after the tab's first frame.
    Component.onCompleted: model.runAutomaticUpdateCheckAfterNextFrame(screen.Window.window)

    PageScrollView {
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
                label: qsTr("Settings")
                bottomPadding: 4
            }

            AccountCard {
                objectName: "accountCard"
                visible: model.signedIn
                width: page.cardWidth
                accountIdCaption: model.accountIdCaption
                onClicked: screen.pageRequested("account")
            }

            SettingsSectionLabel { label: qsTr("Security"); topPadding: 12 }
            SettingsCard {
                width: page.cardWidth

                SwitchTile {
                    objectName: "killSwitchTile"
                    switchObjectName: "killSwitchSwitch"
                    iconName: "shield"
                    title: qsTr("Kill Switch")
                    // Says so when this run cannot block at all: nothing claims a block that is not there.
                    subtitle: model.killSwitchSubtitle
                    isOn: VPNService.killSwitch
                    onToggled: (value) => VPNService.changeKillSwitch(value)
                }
                SwitchTile {
                    objectName: "autoConnectTile"
                    switchObjectName: "autoConnectSwitch"
                    dividerAbove: true
                    iconName: "sync"
                    title: qsTr("Auto-Connect")
                    subtitle: qsTr("Connect on app launch")
                    isOn: VPNService.autoConnect
                    onToggled: (value) => VPNService.changeAutoConnect(value)
                }
            }

            SettingsSectionLabel { label: qsTr("App"); topPadding: 12 }
            SettingsCard {
                width: page.cardWidth

                SwitchTile {
                    objectName: "launchAtLoginTile"
                    switchObjectName: "launchAtLoginSwitch"
                    iconName: "login"
                    title: qsTr("Launch at Login")
                    subtitle: qsTr("Start in the tray when you log in")
                    isOn: model.launchAtLogin
                    onToggled: (value) => model.setLaunchAtLogin(value)
                }
                ChoiceTile {
                    objectName: "languageTile"
                    dividerAbove: true
                    iconName: "language"
                    title: qsTr("Language")
                    value: screen.labelOf(screen.languageOptions, LanguageService.choice)
                    onClicked: languageDialog.open()
                }
                ChoiceTile {
                    objectName: "appearanceTile"
                    dividerAbove: true
                    iconName: "contrast"
                    title: qsTr("Appearance")
                    value: screen.labelOf(screen.appearanceOptions, Appearance.choice)
                    onClicked: appearanceDialog.open()
                }
            }

            SettingsSectionLabel { label: qsTr("Network"); topPadding: 12 }
            SettingsCard {
                width: page.cardWidth

                // What this tunnel really is: the MASQUE client carries traffic over HTTP/3,
                // whose QUIC transport is encrypted with TLS 1.3; names go to 1.1.1.1 through it.
                InfoTile { iconName: "dns"; title: qsTr("DNS"); value: "1.1.1.1" }
                InfoTile {
                    objectName: "protocolTile"
                    valueObjectName: "protocolValue"
                    dividerAbove: true
                    iconName: "lock"
                    title: qsTr("Protocol")
                    value: qsTr("MASQUE over HTTP/3")
                }
                InfoTile {
                    objectName: "encryptionTile"
                    valueObjectName: "encryptionValue"
                    dividerAbove: true
                    iconName: "lock-plus"
                    title: qsTr("Encryption")
                    value: "TLS 1.3"
                }
            }

            SettingsSectionLabel { label: qsTr("Account"); topPadding: 12 }
            SettingsCard {
                objectName: "accountSection"
                width: page.cardWidth

                ActionTile {
                    objectName: "createAccountTile"
                    visible: !model.signedIn
                    iconName: "person-add"
                    title: qsTr("Create Account")
                    Accessible.description: qsTr("Asks for a new 4-digit PIN")
                    onClicked: pinDialog.open()
                }
                ActionTile {
                    objectName: "accountDetailsTile"
                    visible: model.signedIn
                    iconName: "person-outline"
                    title: qsTr("Account Details")
                    onClicked: screen.pageRequested("account")
                }
                ActionTile {
                    objectName: "manageDevicesTile"
                    visible: model.signedIn
                    dividerAbove: true
                    iconName: "devices"
                    title: qsTr("Manage Devices")
                    onClicked: screen.pageRequested("devices")
                }
                ActionTile {
                    objectName: "signOutTile"
                    visible: model.signedIn
                    dividerAbove: true
                    isDestructive: true
                    iconName: "logout"
                    title: qsTr("Sign Out")
                    Accessible.description: qsTr("Asks before signing out and disconnecting")
                    onClicked: signOutDialog.open()
                }
            }

            SettingsSectionLabel { label: qsTr("About"); topPadding: 12 }
            SettingsCard {
                width: page.cardWidth

                InfoTile {
                    objectName: "versionTile"
                    valueObjectName: "versionValue"
                    iconName: "info"
                    title: qsTr("Version")
                    value: model.versionText
                }
                ActionTile {
                    objectName: "updateTile"
                    dividerAbove: true
                    isAccent: model.hasUpdate
                    iconName: model.hasUpdate ? "download" : "refresh"
                    title: model.hasUpdate ? qsTr("Update Available") : qsTr("Check for Updates")
                    onClicked: model.checkForUpdates()
                }
                ActionTile {
                    objectName: "reportBugTile"
                    dividerAbove: true
                    iconName: "bug"
                    title: qsTr("Report a Bug")
                    Accessible.description: qsTr("Opens your mail program with a prepared message")
                    onClicked: model.reportBug()
                }
                ActionTile {
                    objectName: "logFolderTile"
                    dividerAbove: true
                    iconName: "folder"
                    title: qsTr("Open Log Folder")
                    Accessible.description: qsTr("Opens the folder in your file manager")
                    onClicked: model.openLogFolder()
                }
                ActionTile {
                    objectName: "suggestionTile"
                    dividerAbove: true
                    iconName: "lightbulb"
                    title: qsTr("Send a Suggestion")
                    Accessible.description: qsTr("Opens your mail program with a prepared message")
                    onClicked: model.sendSuggestion()
                }
                InfoTile {
                    objectName: "supportTile"
                    valueObjectName: "supportValue"
                    dividerAbove: true
                    iconName: "mail"
                    title: qsTr("Support")
                    value: BuildInfo.supportEmail
                }
                ActionTile {
                    objectName: "termsTile"
                    dividerAbove: true
                    iconName: "document"
                    title: qsTr("Terms of Service")
                    onClicked: screen.pageRequested("terms")
                }
                ActionTile {
                    objectName: "privacyTile"
                    dividerAbove: true
                    iconName: "shield-info"
                    title: qsTr("Privacy Policy")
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
                        dark: Theme.dark
                        anchors.verticalCenter: parent.verticalCenter
                        size: 16
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Tavrine VPN"
                        color: Theme.muted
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

    ChoiceDialog {
        id: languageDialog
        objectName: "languageDialog"
        title: qsTr("Language")
        options: screen.languageOptions
        current: LanguageService.choice
        onChosen: (value) => LanguageService.choice = value
    }

    ChoiceDialog {
        id: appearanceDialog
        objectName: "appearanceDialog"
        title: qsTr("Appearance")
        options: screen.appearanceOptions
        current: Appearance.choice
        onChosen: (value) => Appearance.choice = value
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
