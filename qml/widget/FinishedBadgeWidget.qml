import QtQuick
import Heyin

// Marks a finished play-history entry: a check and "已听完" on a soft green pill.
Rectangle {
    id: root
    implicitWidth: content.implicitWidth + 16
    implicitHeight: content.implicitHeight + 6
    radius: 12
    border.width: 1
    border.color: Qt.rgba(0x4C / 255, 0xAF / 255, 0x50 / 255, 0.30)
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: Qt.rgba(0x4C / 255, 0xAF / 255, 0x50 / 255, 0.12) }
        GradientStop { position: 1; color: Qt.rgba(0x66 / 255, 0xBB / 255, 0x6A / 255, 0.08) }
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 4
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "check_circle"
            size: 13
            color: "#388E3C"
        }
        Text {
            objectName: "finishedText"
            anchors.verticalCenter: parent.verticalCenter
            text: "已听完"
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: Font.Medium
            color: "#388E3C"
        }
    }
}
