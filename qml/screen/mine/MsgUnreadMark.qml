import QtQuick
import QtQuick.Controls
import Heyin

// The right end of a message card's header: the "NEW" badge while unread, and
// the arrow.
Row {
    id: root
    property bool unread: false
    spacing: 5
    Rectangle {
        objectName: "unreadBadge"
        visible: root.unread
        anchors.verticalCenter: parent.verticalCenter
        width: 30
        height: 13
        radius: 6.5
        color: "#FF4D4F"
        Label {
            anchors.centerIn: parent
            text: "NEW"
            color: "#FFFFFF"
            font.pixelSize: 8
            font.bold: true
        }
    }
    Icon {
        anchors.verticalCenter: parent.verticalCenter
        asset: "images/mine/ic_arrow_right.webp"
        size: 16
        color: "#BDBDBD"
    }
}
