import QtQuick
import Tavrine

// The connection's figures while it is up: upload, download and duration, one row each,
// with full-width hairlines between them. JetBrains Mono has fixed-width figures throughout,
// so the values do not jitter as they count.
Rectangle {
    id: card

    // The figures as ConnectTabModel writes them.
    property string sent
    property string received
    property string duration

    implicitHeight: rows.implicitHeight + 2
    color: Theme.surface
    border.width: 1
    border.color: Theme.strongLine
    radius: Theme.radiusLarge

    component StatRow: Item {
        id: row
        property string label
        property string value
        property string valueObjectName

        width: parent ? parent.width : 0
        implicitHeight: 44
        Accessible.role: Accessible.StaticText
        //: A figure's name for a screen reader: what it counts, then the figure.
        Accessible.name: qsTr("%1: %2").arg(row.label).arg(row.value)

        Text {
            Accessible.ignored: true
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.right: valueText.left
            anchors.verticalCenter: parent.verticalCenter
            text: row.label
            color: Theme.muted
            font.family: Theme.monoFamily
            font.pixelSize: 10
            font.weight: Font.Medium
            font.letterSpacing: 1.5
        }
        Text {
            id: valueText
            Accessible.ignored: true
            objectName: row.valueObjectName
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            text: row.value
            color: Theme.ink
            font.family: Theme.monoFamily
            font.pixelSize: 13
            font.weight: Font.Medium
        }
    }

    component Rule: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Theme.line
    }

    Column {
        id: rows
        x: 1
        y: 1
        width: parent.width - 2

        StatRow {
            label: qsTr("UPLOAD")
            value: card.sent
            valueObjectName: "statsUpload"
        }
        Rule {}
        StatRow {
            label: qsTr("DOWNLOAD")
            value: card.received
            valueObjectName: "statsDownload"
        }
        Rule {}
        StatRow {
            label: qsTr("DURATION")
            value: card.duration
            valueObjectName: "statsDuration"
        }
    }
}
