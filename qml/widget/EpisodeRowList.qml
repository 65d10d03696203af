import QtQuick
import QtQuick.Layouts
import Heyin

// List episode row: tag lists, favourites, album and collection contents.
Item {
    id: root
    required property Item row
    readonly property var insets: row.contentInsets

    implicitHeight: body.implicitHeight + insets.top + insets.bottom

    RowLayout {
        id: body
        anchors.fill: parent
        anchors.leftMargin: root.insets.left
        anchors.topMargin: root.insets.top
        anchors.rightMargin: root.insets.right
        anchors.bottomMargin: root.insets.bottom
        spacing: 0

        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            EpisodeTitleRow {
                values: root.row.values
                current: root.row.highlighted
                primary: root.row.primary
                textColor: root.row.theme.text
                Layout.fillWidth: true
            }
            EpisodeProgrammeLine {
                values: root.row.values
                showIcon: root.row.showPodcastIcon
                showName: root.row.showPodcastName
                logoSize: 28
                gap: 6
                fontSize: 13
                fontWeight: Font.Normal
                nameColor: "#666666"
                Layout.topMargin: 6
                Layout.fillWidth: true
            }
            EpisodeDetailRow {
                values: root.row.values
                Layout.topMargin: 6
                Layout.fillWidth: true
            }
        }
        EpisodeTrailingArea {
            row: root.row
            visible: root.row.showMoreMenu || root.row.menuButton !== null
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
