import QtQuick
import Heyin

// The snack bar: a bar along the bottom of the window with one line of white
// text. Takes no input.
Item {
    id: root
    anchors.fill: parent
    z: 10000
    // Not a target for the pointer at all: a layer above a modal sheet that
    // the pointer finds first makes the sheet's overlay take the wheel as
    // meant for what the sheet blocks, and the sheet's wheels never turn.
    enabled: false

    Rectangle {
        objectName: "snackBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        height: label.implicitHeight + 28
        radius: 4
        color: SnackBarHost.background
        opacity: SnackBarHost.showing ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }

        Text {
            id: label
            objectName: "snackBarText"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: SnackBarHost.text
            // Dark text on a light bar, light text on a dark one.
            color: SnackBarHost.background.hslLightness > 0.6 ? "black" : "white"
            font.pixelSize: 14
        }
    }
}
