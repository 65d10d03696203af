import QtQuick
import QtQuick.Controls
import Heyin

// The page for a location without a route.
Page {
    id: root
    required property RouteEntry route
    objectName: "NoExitsPage"

    header: AppTopBar {}
    background: Rectangle { color: "#FFFFFF" }

    Label {
        anchors.centerIn: parent
        text: "data"
        color: "#000000"
        font.pixelSize: 14
    }
}
