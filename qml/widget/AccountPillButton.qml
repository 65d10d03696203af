import QtQuick
import QtQuick.Controls
import Heyin

// The main button of an account form: bold white text on the primary colour,
// fully rounded.
Button {
    id: button
    property string label
    property color fill: MyTheme.lightTheme.primary
    height: 45
    contentItem: Label {
        textFormat: Text.PlainText
        text: button.label
        font.pixelSize: 17
        font.bold: true
        color: "#FFFFFF"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: button.height / 2
        color: button.fill
        opacity: button.enabled ? (button.pressed ? 0.85 : 1) : 0.6
    }
}
