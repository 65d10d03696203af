import QtQuick
import QtQuick.Controls
import Heyin

// One episode of the subscription timeline: the day header when the day
// changes, the programme's icon and name, the episode title and details.
AbstractButton {
    id: root
    property var episode
    property string dayHeader
    property bool isLast: false
    property bool compact: false

    signal tapped()
    onClicked: tapped()

    objectName: "episodeRow"
    implicitHeight: column.implicitHeight + 16
    background: Rectangle {
        color: root.pressed ? "#F2F2F2" : "transparent"
        Rectangle {
            visible: !root.isLast
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 40
            anchors.rightMargin: 16
            anchors.bottom: parent.bottom
            height: 0.5
            color: "#E5E5E5"
        }
    }

    // The timeline's dot and line.
    Rectangle {
        x: 20
        width: 1
        y: 0
        height: parent.height
        color: "#E0E6F5"
        visible: !root.isLast || root.dayHeader === ""
    }
    Rectangle {
        x: 16
        y: 14
        width: 9
        height: 9
        radius: 4.5
        color: root.dayHeader !== "" ? MyTheme.current.primary : "#C5CCE0"
    }

    contentItem: Item {
        Column {
            id: column
            x: 40
            y: 8
            width: parent.width - 56
            spacing: 6

            Label {
                objectName: "dayHeader"
                visible: root.dayHeader !== ""
                text: AppUtils.convertTimeStrWithT(root.dayHeader)
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.bold: true
                color: MyTheme.current.primary
            }
            Row {
                spacing: 6
                NormalImage {
                    width: 18
                    height: 18
                    radius: 4
                    url: root.episode && root.episode.podcast ? root.episode.podcast.logoFullUrl : ""
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.episode && root.episode.podcast ? root.episode.podcast.name : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: "#757575"
                }
            }
            Label {
                width: parent.width
                text: root.episode ? root.episode.name : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: root.compact ? 14 : 15
                color: "#000000"
            }
        }
    }
}
