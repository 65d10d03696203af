import QtQuick
import QtQuick.Controls
import Heyin

// One flat button of a confirmation dialog's button row.
AbstractButton {
    id: control

    property color textColor: "#333333"
    property int fontWeight: Font.Normal

    hoverEnabled: true
    contentItem: Label {
        text: control.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 16
        font.weight: control.fontWeight
        color: control.textColor
    }
    background: Rectangle {
        color: control.pressed ? "#14000000" : control.hovered ? "#0A000000" : "transparent"
    }
}
