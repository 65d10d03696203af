import QtQuick
import QtQuick.Layouts
import Heyin

// Duration, plays, file size and publish date of an episode row. The size
// shows only above 0 bytes, the date only for a publish text; only the date
// gives way (with an ellipsis) when the row is too narrow.
RowLayout {
    id: root
    required property EpisodeItemValues values
    property bool compact: false
    property real fontSize: 12
    property real iconSize: 12
    property color textColor: "#666666"

    spacing: compact ? 3 : 10

    component DetailText: Text {
        textFormat: Text.PlainText
        font.pixelSize: root.fontSize
        color: root.textColor
        maximumLineCount: 1
    }
    component DetailIcon: Icon {
        size: root.iconSize
        color: root.textColor
        Layout.preferredWidth: root.iconSize
        Layout.preferredHeight: root.iconSize
    }

    DetailText {
        objectName: "durationText"
        text: root.values.durationText
    }
    Row {
        spacing: 3
        DetailIcon { anchors.verticalCenter: parent.verticalCenter; asset: "images/recommend/ic_home_listener.webp" }
        DetailText {
            objectName: "playedCountText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.values.playedCount
        }
    }
    Row {
        objectName: "sizeItem"
        visible: root.values.showSize
        spacing: 3
        DetailIcon { anchors.verticalCenter: parent.verticalCenter; asset: "images/recommend/ic_home_save.webp" }
        DetailText {
            objectName: "sizeText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.values.sizeText
        }
    }
    RowLayout {
        objectName: "dateItem"
        visible: root.values.showDate
        spacing: 3
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        DetailIcon { asset: "images/recommend/ic_home_timer.webp" }
        DetailText {
            objectName: "dateText"
            text: root.values.dateText
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.minimumWidth: 0
        }
    }
    // Keeps the items at the start when there is no date to take the room.
    Item {
        visible: !root.values.showDate
        Layout.fillWidth: true
    }
}
