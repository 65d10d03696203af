import QtQuick
import Heyin

// The scanner's overlay: a square window of 0.7 × width in the middle (less
// on a window too low for it, so its corners stay in sight), the rest darkened to 54 % black, a 2-wide white outline and 4-wide corner marks
// of 0.1 × the side. Codes are read anywhere in the picture; the window is
// only drawn.
Item {
    id: root
    // Room above and below the square on a low window.
    property real verticalRoom: 48
    readonly property real side: PageLayout.scanSquare(width, height - 2 * verticalRoom)
    readonly property real windowX: (width - side) / 2
    readonly property real windowY: (height - side) / 2
    readonly property real mark: 0.1 * side
    readonly property color shade: Qt.rgba(0, 0, 0, 0.54)

    Rectangle { x: 0; y: 0; width: root.width; height: Math.max(0, root.windowY); color: root.shade }
    Rectangle { x: 0; y: root.windowY + root.side; width: root.width; height: Math.max(0, root.height - root.windowY - root.side); color: root.shade }
    Rectangle { x: 0; y: root.windowY; width: root.windowX; height: root.side; color: root.shade }
    Rectangle { x: root.windowX + root.side; y: root.windowY; width: root.width - root.windowX - root.side; height: root.side; color: root.shade }

    Rectangle {
        objectName: "scanWindow"
        x: root.windowX
        y: root.windowY
        width: root.side
        height: root.side
        color: "transparent"
        border.color: "white"
        border.width: 2
    }

    // Corner marks: two lines along the edges that meet at each corner.
    Repeater {
        model: [
            { cx: 0, cy: 0, dx: 1, dy: 1 },
            { cx: 1, cy: 0, dx: -1, dy: 1 },
            { cx: 0, cy: 1, dx: 1, dy: -1 },
            { cx: 1, cy: 1, dx: -1, dy: -1 }
        ]
        delegate: Item {
            required property var modelData
            readonly property real cornerX: root.windowX + modelData.cx * root.side
            readonly property real cornerY: root.windowY + modelData.cy * root.side
            Rectangle {
                color: "white"
                width: root.mark
                height: 4
                x: parent.modelData.dx > 0 ? parent.cornerX : parent.cornerX - root.mark
                y: parent.modelData.dy > 0 ? parent.cornerY : parent.cornerY - 4
            }
            Rectangle {
                color: "white"
                width: 4
                height: root.mark
                x: parent.modelData.dx > 0 ? parent.cornerX : parent.cornerX - 4
                y: parent.modelData.dy > 0 ? parent.cornerY : parent.cornerY - root.mark
            }
        }
    }
}
