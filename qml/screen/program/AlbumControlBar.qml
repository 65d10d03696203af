import QtQuick
import QtQuick.Controls
import Heyin

// "播放全部" and the order toggle (its arrow turned half a turn in server order).
Rectangle {
    id: root
    required property RecColDetailsViewModel vm
    property real barHeight: 60
    property real toggleSize: 48
    color: "white"
    implicitHeight: barHeight

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 15
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            asset: "images/recommend/ic_home_rec_play.webp"
            size: 22
            color: MyTheme.lightTheme.primary
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: "播放全部"
            font.pixelSize: 15
            font.weight: Font.Medium
        }
    }
    MouseArea {
        objectName: "playAllButton"
        width: parent.width / 2
        height: parent.height
        cursorShape: Qt.PointingHandCursor
        onClicked: root.vm.playAll()
    }
    ToolButton {
        objectName: "orderToggle"
        anchors.right: parent.right
        anchors.rightMargin: 7
        anchors.verticalCenter: parent.verticalCenter
        width: root.toggleSize
        height: root.toggleSize
        contentItem: Icon {
            asset: "images/recommend/ic_player_oder.webp"
            size: 22
            color: "#666666"
            rotation: root.vm.reversed ? 0 : 180
        }
        onClicked: root.vm.flashbackList()
    }
}
