import QtQuick
import Heyin

// The layer that draws the global loader. It fills the window but takes no
// input itself: only the box does, so the page below stays usable.
Item {
    id: root
    anchors.fill: parent
    // Under the dialogs and sheets, above the pages: a dialog opened while the
    // page works (the feedback form's exit question during its upload) is
    // read and answered in full, not behind the box.
    z: -1
    // The layer itself is no target for the pointer (only the box is): a
    // layer above a modal sheet that the pointer finds first makes the
    // sheet's overlay take the wheel as meant for what the sheet blocks.
    containmentMask: Item {}

    Component.onCompleted: GlobalLoader.attachOverlay(root)

    Item {
        id: box
        objectName: "globalLoaderBox"
        width: 150
        height: 150
        anchors.centerIn: parent
        visible: GlobalLoader.inserted

        // Soft shadow: black 20 %, 4 down, spread in a few faint layers.
        Repeater {
            model: 4
            Rectangle {
                required property int index
                x: -index * 2
                y: 4 - index * 2
                width: box.width + index * 4
                height: box.height + index * 4
                radius: 12 + index * 2
                color: Qt.rgba(0, 0, 0, 0.2 / (index + 2))
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Qt.rgba(0, 0, 0, 0.5)
        }

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            preventStealing: true
            onWheel: wheel => wheel.accepted = true
        }

        Column {
            anchors.centerIn: parent
            spacing: 16
            width: parent.width - 16

            StrokeSpinner {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 36
                strokeWidth: 3
                running: box.visible
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: GlobalLoader.message
                color: "white"
                font.pixelSize: 14
            }
        }
    }
}
