import QtQuick
import QtQuick.Controls.Basic
import Tavrine

// The signed-in account of this installation: its ID to copy for a second device, the devices
// known here, the way to manage them, and signing out. Without an account (also when the
// account goes away while the page is shown) it says so instead. The page holds no state of
// its own; it reads AccountService and follows its changes.
Item {
    id: page

    readonly property bool signedIn: AccountService.signedIn
    // Long enough to notice, short enough not to linger over the page.
    readonly property int copiedNoticeMs: 4000

    signal closeRequested()
    signal devicesRequested()

    Rectangle {
        anchors.fill: parent
        color: Theme.page
    }

    AppBar {
        id: bar
        objectName: "accountBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: qsTr("Account")
        // Without an account the page is a dead end to step back from; with one it is a
        // sheet of its own, dismissed with the cross.
        backVisible: !page.signedIn
        closeVisible: page.signedIn
        onBackRequested: page.closeRequested()
        onCloseRequested: page.closeRequested()
    }

    AccountEmptyView {
        objectName: "accountEmpty"
        visible: !page.signedIn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
    }

    Flickable {
        id: flick
        objectName: "accountContent"
        visible: page.signedIn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: column.y + column.height + 24
        boundsBehavior: Flickable.StopAtBounds

        ScrollBar.vertical: ScrollBar { Accessible.name: qsTr("Scroll up and down") }

        KeepFocusInView {
            flickable: flick
        }

        Column {
            id: column
            x: Theme.pagePadding
            y: 4
            width: flick.width - 2 * Theme.pagePadding
            spacing: 16

            AccountIdCard {
                objectName: "accountIdCard"
                width: column.width
                accountId: AccountService.accountId.toUpperCase()
                onCopyRequested: {
                    SystemClipboard.setText(accountId)
                    notice.show(qsTr("Copied"), page.copiedNoticeMs)
                }
            }

            AccountDevicesCard {
                objectName: "accountDevicesCard"
                width: column.width
                deviceIds: AccountService.deviceIds
            }

            Column {
                width: column.width
                spacing: 8

                RaisedButton {
                    objectName: "accountManageDevices"
                    width: parent.width
                    height: 48
                    text: qsTr("Manage Devices")
                    onClicked: page.devicesRequested()
                }

                OutlinedButton {
                    objectName: "accountSignOut"
                    width: parent.width
                    height: 48
                    text: qsTr("Sign Out")
                    labelColor: Theme.redText
                    borderColor: Theme.red
                    onClicked: signOutDialog.open()
                }
            }
        }
    }

    SignOutDialog {
        id: signOutDialog
        objectName: "accountSignOutDialog"
        cancelObjectName: "accountSignOutCancel"
        confirmObjectName: "accountSignOutConfirm"
        onSignedOut: page.closeRequested()
    }

    Notice {
        id: notice
        objectName: "accountNotice"
        anchors.fill: parent
    }
}
