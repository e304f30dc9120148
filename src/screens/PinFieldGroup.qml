import QtQuick

// Holds a PIN field and names it for screen readers. Qt 6.4 withholds the accessible name of a
// field that hides what is typed (it keeps the label only as the description), so the field
// sits in a group that carries the label: screen readers say a group's name as the keyboard
// enters it. Put the field inside; the group is as large as it.
Item {
    id: group

    required property string label

    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height
    Accessible.role: Accessible.Grouping
    Accessible.name: label
}
