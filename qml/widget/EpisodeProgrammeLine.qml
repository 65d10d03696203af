import QtQuick
import QtQuick.Layouts
import Heyin

// The programme's round logo and name on an episode row.
RowLayout {
    id: root
    required property EpisodeItemValues values
    property bool showIcon: true
    property bool showName: true
    property real logoSize: 24
    property real gap: 5
    property real fontSize: 14
    property int fontWeight: Font.Medium
    property color nameColor: "#666666"

    spacing: 0
    visible: showIcon || showName

    SquareImage {
        objectName: "podcastLogo"
        visible: root.showIcon
        url: root.values.podcastIcon
        side: root.logoSize
        imageRadius: root.logoSize / 2
        Layout.preferredWidth: root.logoSize
        Layout.preferredHeight: root.logoSize
        Layout.rightMargin: root.showName ? root.gap : 0
    }
    Text {
        objectName: "podcastName"
        visible: root.showName
        text: root.values.podcastName
        textFormat: Text.PlainText
        font.pixelSize: root.fontSize
        font.weight: root.fontWeight
        color: root.nameColor
        elide: Text.ElideRight
        maximumLineCount: 1
        Layout.fillWidth: true
        Layout.minimumWidth: 0
    }
}
