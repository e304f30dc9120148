import QtQuick
import Tavrine

// qsTr("Update available"): the offer's text, qsTr("Later") (closes it) and qsTr("Update") (emits `accepted`
// after closing). A dismissal counts as qsTr("Later").
AppDialog {
    id: dialog

    signal updateChosen()

    title: qsTr("Update available")
    lineHeight: 1.45

    actions: [
        AppTextButton {
            objectName: "updateLater"
            text: qsTr("Later")
            labelColor: Theme.muted
            onClicked: dialog.close()
        },
        RaisedButton {
            objectName: "updateNow"
            text: qsTr("Update")
            onClicked: {
                dialog.close()
                dialog.updateChosen()
            }
        }
    ]
}
