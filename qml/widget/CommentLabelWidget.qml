import QtQuick
import QtQuick.Controls
import Heyin

// The heading of a comment section: "精选留言" and the number of loaded comments.
Rectangle {
    id: root
    objectName: "commentLabel"
    property int count: 0
    implicitHeight: 48
    color: "#FFFFFF"
    Label {
        anchors.left: parent.left
        anchors.leftMargin: 15
        anchors.verticalCenter: parent.verticalCenter
        text: S.selectedCommentsStr
        font.pixelSize: 16
        font.bold: true
        color: "#000000"
    }
    Label {
        objectName: "commentCount"
        textFormat: Text.PlainText
        anchors.right: parent.right
        anchors.rightMargin: 15
        anchors.verticalCenter: parent.verticalCenter
        text: "评论" + root.count
        font.pixelSize: 14
        color: "#000000"
    }
}
