pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Tavrine

// One choice among a few (the language, light or dark): a dialog listing the options, the
// current one marked. Choosing an option closes the dialog and emits `chosen` with its value;
// Escape or a tap outside change nothing. The keyboard starts on the current option; the arrow
// keys and Tab move between options, Space and Return choose.
AppDialog {
    id: dialog

    // [{ value, label }] in the order shown.
    property var options: []
    property string current

    signal chosen(string value)

    titleFamily: Theme.displayFamily
    titleWeight: Font.Bold
    padding: 8
    topPadding: 8
    bottomPadding: 8

    onOpened: {
        for (let i = 0; i < optionRepeater.count; ++i) {
            const option = optionRepeater.itemAt(i) as RadioButton
            if (option && dialog.options[i].value === dialog.current) {
                option.forceActiveFocus(Qt.TabFocusReason)
                return
            }
        }
    }

    Column {
        id: optionColumn
        width: parent ? parent.width : 0

        Repeater {
            id: optionRepeater
            model: dialog.options

            // A radio button to screen readers, drawn as a row: the label, and a check on the
            // option chosen now.
            RadioButton {
                id: option
                required property var modelData
                required property int index

                objectName: dialog.objectName + "_" + modelData.value
                width: optionColumn.width
                implicitHeight: 48
                leftPadding: 16
                rightPadding: 16
                text: modelData.label
                checked: modelData.value === dialog.current
                autoExclusive: false
                hoverEnabled: true
                font.family: Theme.sansFamily
                font.pixelSize: 15
                KeyNavigation.down: optionRepeater.itemAt(index + 1)
                KeyNavigation.up: optionRepeater.itemAt(index - 1)
                Keys.onReturnPressed: option.clicked()
                Keys.onEnterPressed: option.clicked()
                onClicked: {
                    // The dialog shows what is chosen, not what the press toggled.
                    checked = Qt.binding(() => option.modelData.value === dialog.current)
                    dialog.close()
                    dialog.chosen(modelData.value)
                }

                indicator: AppIcon {
                    objectName: "choiceMark"
                    x: option.width - option.rightPadding - width
                    y: (option.height - height) / 2
                    visible: option.checked
                    name: "check-circle"
                    size: 18
                    color: Theme.accent
                }

                contentItem: Text {
                    Accessible.ignored: true // the button's own name says it
                    rightPadding: 26
                    text: option.text
                    color: Theme.ink
                    font: option.font
                    verticalAlignment: Text.AlignVCenter
                }

                background: Rectangle {
                    radius: Theme.radiusSmall
                    color: option.checked ? Theme.accentTint : "transparent"

                    Rectangle {
                        anchors.fill: parent
                        radius: Theme.radiusSmall
                        color: Theme.ink
                        opacity: option.down ? 0.10 : option.hovered ? 0.04 : 0
                    }
                    FocusRing {
                        anchors.margins: 1
                        shown: option.visualFocus
                    }
                }
            }
        }
    }
}
