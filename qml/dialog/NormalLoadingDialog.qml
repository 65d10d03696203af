import QtQuick
import Heyin

// A white box with a spinning stroke. The navigator shows it as a modal dialog
// over the dimmed window; opened with dismissible off, neither an outside tap
// nor Escape closes it: the opener closes it (pop) when the work is done.
Item {
    id: root
    required property RouteEntry route
    readonly property color strokeColor: MyTheme.lightTheme.primary

    implicitWidth: 200
    implicitHeight: 200

    Rectangle {
        objectName: "loadingBox"
        anchors.fill: parent
        radius: 10
        color: "white"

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
