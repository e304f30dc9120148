import QtQuick
import Tavrine

// The devices linked to the signed-in account: this machine marked, every other device
// renamable (on this machine only) and removable. A pushed page: its owner pops it on
// closeRequested. Every visit loads afresh; the view model's calls show nothing once the
// page is gone.
Item {
    id: screen

    signal closeRequested()

    readonly property alias model: devicesModel

    DevicesModel {
        id: devicesModel
        accountService: AccountService
        languageService: LanguageService
        onNotice: (text, failure) => {
            noticeHost.failure = failure
            noticeHost.show(text, 0)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.page
    }

    AppBar {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        title: qsTr("Devices")
        closeVisible: true
        onCloseRequested: screen.closeRequested()
    }

    Item {
        id: body
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Spinner {
            objectName: "devicesLoading"
            visible: devicesModel.loading
            anchors.centerIn: parent
            width: 36
            height: 36
            strokeWidth: 3
            color: Theme.accent
        }

        Column {
            objectName: "devicesError"
            visible: !devicesModel.loading && devicesModel.error.length > 0
            anchors.centerIn: parent
            width: parent.width - 2 * Theme.pagePadding
            spacing: 8

            Text {
                objectName: "devicesErrorText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: devicesModel.error
                color: Theme.muted
                font: Theme.bodyFont
            }

            AppTextButton {
                objectName: "devicesRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Retry")
                onClicked: devicesModel.reload()
            }
        }

        DevicesList {
            objectName: "devicesList"
            anchors.fill: parent
            visible: !devicesModel.loading && devicesModel.error.length === 0
            model: devicesModel
            onDeviceTapped: (entry) => actionsSheet.openFor(entry)
        }
    }

    DeviceActionsSheet {
        id: actionsSheet
        objectName: "deviceActionsSheet"
        onRenameRequested: (id, name) => renameDialog.openFor(id, name)
        onRemoveRequested: (id) => removeDialog.openFor(id)
    }

    DeviceRenameDialog {
        id: renameDialog
        objectName: "deviceRenameDialog"
        onSaveRequested: (id, currentName, text) => {
            if (devicesModel.rename(id, currentName, text))
                renameDialog.close()
        }
    }

    DeviceRemoveDialog {
        id: removeDialog
        objectName: "deviceRemoveDialog"
        onConfirmed: (id) => devicesModel.remove(id)
    }

    Notice {
        id: noticeHost
        objectName: "devicesNotice"
        anchors.fill: parent
    }
}
