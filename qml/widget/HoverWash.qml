import QtQuick
import Heyin

// The pointer's mark on a row or card: the pointing hand and a light wash
// over the item while the pointer is on it. It takes no press and no hover
// away from what lies under it: taps reach the item's own tap area and
// buttons as before.
Rectangle {
    id: wash
    objectName: "hoverWash"
    readonly property bool hovered: hover.hovered

    anchors.fill: parent
    z: 90
    color: hover.hovered ? "#0F000000" : "transparent"

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
}
