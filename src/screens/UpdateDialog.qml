import QtQuick
import Tavrine

// "Update available": the offer's text, "Later" (closes it) and "Update" (emits `accepted`
// after closing). A dismissal counts as "Later".
AppDialog {
    id: dialog

    signal updateChosen()

    title: "Update available"
    lineHeight: 1.45

    actions: [
        AppTextButton {
            objectName: "updateLater"
            text: "Later"
            labelColor: Theme.grey
            onClicked: dialog.close()
        },
        RaisedButton {
            objectName: "updateNow"
            text: "Update"
            onClicked: {
                dialog.close()
                dialog.updateChosen()
            }
        }
    ]
}
