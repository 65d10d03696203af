import QtQuick

// A long press on its parent, or a right click there: a desktop has no touch
// screen to hold, and a listener with a mouse reaches for the right button.
// Declare it first among the parent's children, so the controls drawn over it
// keep their own presses.
Item {
    id: root
    signal held()

    anchors.fill: parent

    TapHandler {
        onLongPressed: root.held()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: root.held()
    }
}
