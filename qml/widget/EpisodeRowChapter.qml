import QtQuick
import QtQuick.Layouts
import Heyin

// Chapter episode row: the player's queue.
Item {
    id: root
    required property Item row

    implicitHeight: Math.max(90, body.implicitHeight + 24)

    RowLayout {
        id: body
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 0

        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            Text {
                objectName: "titleText"
                text: root.row.values.title
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: root.row.highlighted ? root.row.primary
                                            : (root.row.theme.dark ? "#FFFFFF" : "#000000")
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            EpisodeProgrammeLine {
                values: root.row.values
                showIcon: root.row.showPodcastIcon
                showName: root.row.showPodcastName
                logoSize: 24
                gap: 6
                fontSize: 14
                fontWeight: Font.Medium
                nameColor: root.row.theme.dark ? "#CCCCCC" : "#444444"
                Layout.topMargin: 8
                Layout.fillWidth: true
            }
            EpisodeDetailRow {
                values: root.row.values
                textColor: "#999999"
                fontSize: 13
                Layout.topMargin: (root.row.showPodcastIcon || root.row.showPodcastName) ? 6 : 8
                Layout.fillWidth: true
            }
        }
        EpisodeTrailingArea {
            row: root.row
            visible: root.row.showMoreMenu || root.row.menuButton !== null
            Layout.leftMargin: 8
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
