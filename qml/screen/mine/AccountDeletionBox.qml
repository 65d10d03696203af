import QtQuick
import QtQuick.Controls
import Heyin

// A tinted box of the account-deletion page: an optional icon and heading
// over its own content.
Rectangle {
    id: box
    property string icon
    property color tint: "#999999"
    property string heading
    property bool headingBold: true
    default property alias content: inner.data

    width: parent ? parent.width : 0
    implicitHeight: column.implicitHeight + 32
    radius: 10
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.3)
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.08)

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8
        Row {
            visible: box.heading !== ""
            spacing: 8
            Icon {
                visible: box.icon !== ""
                name: box.icon
                size: 20
                color: box.tint
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: box.heading
                font.pixelSize: 15
                font.bold: box.headingBold
                color: box.tint
            }
        }
        Column {
            id: inner
            width: parent.width
            spacing: 6
        }
    }
}
