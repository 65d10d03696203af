import QtQuick
import QtQuick.Controls
import Heyin

// A dim full-screen layer with a white box and a spinning stroke. It has no
// way to close itself: the opener closes it (pop) when the work is done.
Popup {
    id: root
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 0
    x: 0
    y: 0
    width: ScreenMetrics.screenWidth
    height: ScreenMetrics.screenHeight
    background: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
    Overlay.modal: Item {}

    readonly property color strokeColor: MyTheme.lightTheme.primary

    contentItem: Item {
        Rectangle {
            objectName: "loadingBox"
            width: 200
            height: 200
            radius: 10
            color: "white"
            anchors.centerIn: parent

            StrokeSpinner {
                width: 100
                height: 100
                anchors.centerIn: parent
                color: root.strokeColor
                trackColor: "white"
                strokeWidth: 2
                running: root.visible
            }
        }
    }
}
