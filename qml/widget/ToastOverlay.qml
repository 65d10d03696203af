import QtQuick
import Heyin

// The one toast: centred, dark grey, white 14 px text, about two seconds.
// Takes no input.
Item {
    id: root
    anchors.fill: parent
    z: 10001
    // Not a target for the pointer at all: a layer above a modal sheet that
    // the pointer finds first makes the sheet's overlay take the wheel as
    // meant for what the sheet blocks, and the sheet's wheels never turn.
    enabled: false

    Rectangle {
        id: toast
        objectName: "toastBox"
        anchors.centerIn: parent
        width: Math.min(label.implicitWidth + 32, root.width - 48)
        height: label.implicitHeight + 20
        radius: 8
        color: "#424242"
        opacity: ToastHost.showing ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }

        Text {
            id: label
            objectName: "toastText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, root.width - 80)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: ToastHost.text
            color: "white"
            font.pixelSize: 14
        }
    }
}
