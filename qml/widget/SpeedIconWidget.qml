import QtQuick
import Heyin

// The speed icon: two circular arrows painted at size × size with the speed
// text in the middle.
Item {
    id: root
    property real speed: 1.0
    property real size: 48
    property color iconColor: "black"
    property color textColor: iconColor
    implicitWidth: size
    implicitHeight: size

    SpeedIconPainter {
        objectName: "speedPainter"
        anchors.fill: parent
        speed: root.speed
        color: root.iconColor
        strokeWidth: 0.055 * root.size
    }
    Text {
        objectName: "speedText"
        anchors.centerIn: parent
        text: SpeedText.speedText(root.speed)
        textFormat: Text.PlainText
        color: root.textColor
        font.pixelSize: Math.max(1, 0.26 * root.size)
        font.weight: 700
        lineHeight: 1.0
    }
}
