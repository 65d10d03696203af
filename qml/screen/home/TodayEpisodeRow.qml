import QtQuick
import QtQuick.Controls
import Heyin

// One of today's episodes: the programme's picture, the title, the
// programme's name; the current episode in the primary colour; a divider
// below all but the last row.
AbstractButton {
    id: root
    property var episode
    property bool isLast: false
    property bool isCurrent: false
    signal tapped()
    onClicked: tapped()

    objectName: "todayRow"
    implicitHeight: 84
    background: Rectangle {
        color: root.pressed ? "#F2F2F2" : "transparent"
        Rectangle {
            objectName: "divider"
            visible: !root.isLast
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.bottom: parent.bottom
            height: 0.5
            color: "#E5E5E5"
        }
    }
    contentItem: Item {
        NormalImage {
            id: cover
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 56
            height: 56
            radius: 8
            url: root.episode && root.episode.podcast ? root.episode.podcast.logoFullUrl : ""
        }
        Column {
            anchors.left: cover.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Label {
                width: parent.width
                text: root.episode ? root.episode.name : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 2
                wrapMode: Text.Wrap
                font.pixelSize: 15
                color: root.isCurrent ? MyTheme.current.primary : "#000000"
            }
            Label {
                width: parent.width
                text: root.episode && root.episode.podcast ? root.episode.podcast.name : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 12
                color: "#757575"
            }
        }
    }
}
