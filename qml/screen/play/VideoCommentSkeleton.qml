import QtQuick

// A grey stand-in for one comment while the comments load.
Item {
    objectName: "commentSkeleton"
    implicitHeight: 96
    Rectangle {
        id: circle
        x: 15
        y: 15
        width: 36
        height: 36
        radius: 18
        color: "#EEEEEE"
    }
    Column {
        anchors.left: circle.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 15
        y: 17
        spacing: 8
        Rectangle { width: 90; height: 12; radius: 3; color: "#EEEEEE" }
        Rectangle { width: parent.width; height: 12; radius: 3; color: "#EEEEEE" }
        Rectangle { width: parent.width * 0.7; height: 12; radius: 3; color: "#EEEEEE" }
        Rectangle { width: 60; height: 10; radius: 3; color: "#EEEEEE" }
    }
}
