import QtQuick
import QtQuick.Controls
import Heyin

// The page for a location without a route.
Page {
    id: root
    required property RouteEntry route
    objectName: "NoExitsPage"

    // Always a way out: on the only page, back leads to the start page.
    header: AppTopBar { showBack: true }
    background: Rectangle { color: "#FFFFFF" }

    Label {
        anchors.centerIn: parent
        text: "data"
        color: "#000000"
        font.pixelSize: 14
    }
}
