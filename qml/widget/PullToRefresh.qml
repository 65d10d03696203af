import QtQuick
import Heyin

// Pull-to-refresh for a Flickable (PagedListView and PagedGridView use it).
// Pulling the content down past `threshold` and letting go emits refresh();
// the indicator goes away as soon as the refresh has started (it does not
// wait for the data). Put it inside the Flickable: it lays itself over the
// Flickable's top edge, not into the scrolling content.
Item {
    id: root
    property Flickable target: parent
    property real threshold: 70
    property color color: MyTheme.lightTheme.primary
    readonly property real pulled: target ? Math.max(0, -target.verticalOvershoot) : 0
    property bool armed: false

    signal refresh()

    parent: target
    z: 10
    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.top: parent ? parent.top : undefined
    height: 0

    Connections {
        target: root.target
        function onVerticalOvershootChanged() {
            if (root.enabled && root.target.dragging)
                root.armed = root.pulled >= root.threshold
        }
        function onDraggingChanged() {
            if (root.target.dragging || !root.armed)
                return
            root.armed = false
            root.refresh()
        }
    }

    Rectangle {
        id: bubble
        objectName: "pullIndicator"
        width: 36
        height: 36
        radius: 18
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.min(root.pulled, root.threshold) - height - 4 + 20
        visible: root.enabled && root.pulled > 0 && root.target && root.target.dragging
        color: "white"
        border.color: "#E0E0E0"
        border.width: 1
        StrokeSpinner {
            anchors.centerIn: parent
            width: 22
            height: 22
            strokeWidth: 2.5
            color: root.color
            running: false
            opacity: root.armed ? 1 : 0.5
            rotation: root.pulled * 3
        }
    }
}
