import QtQuick
import QtQuick.Controls.Basic
import Tavrine

// An input field of the sign-in sheet: hint text, white fill, a hairline outline that turns
// thicker and accent blue while focused, no character counter, an optional icon at the start.
// `obscured` hides each character behind "•".
TextField {
    id: field

    property string prefixIcon
    property bool obscured: false

    implicitHeight: 52
    leftPadding: prefixIcon.length > 0 ? 44 : 14
    rightPadding: 14
    color: Theme.ink
    placeholderTextColor: Theme.muted
    selectionColor: Theme.accentTint
    selectedTextColor: Theme.ink
    font.family: Theme.sansFamily
    font.pixelSize: 16
    echoMode: obscured ? TextInput.Password : TextInput.Normal
    passwordCharacter: "•"
    passwordMaskDelay: 0
    // Public Sans draws a small bullet; a little air keeps four of them countable.
    font.letterSpacing: obscured ? 2 : 0
    // A screen reader calls the field by its label. (For a field that hides what is typed, Qt 6.4
    // withholds the name: such a field sits in a PinFieldGroup, which carries the label.)
    Accessible.name: placeholderText

    background: Rectangle {
        color: Theme.surface
        radius: Theme.radiusSmall
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Theme.primary : Theme.strongLine

        AppIcon {
            visible: field.prefixIcon.length > 0
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            name: field.prefixIcon
            size: 20
            color: field.activeFocus ? Theme.primary : Theme.slate
        }
    }
}
