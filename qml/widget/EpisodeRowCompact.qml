import QtQuick
import QtQuick.Layouts
import Heyin

// Compact episode row: today's updates and the programme page.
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
                fontSize: 16
                fontWeight: Font.DemiBold
                Layout.fillWidth: true
            }
            EpisodeProgrammeLine {
                values: root.row.values
                showIcon: root.row.showPodcastIcon
                showName: root.row.showPodcastName
                logoSize: 24
                gap: 5
                fontSize: 14
                fontWeight: Font.Medium
                nameColor: root.row.theme.dark ? "#CCCCCC" : "#333333"
                Layout.topMargin: 4
                Layout.fillWidth: true
            }
            EpisodeDetailRow {
                values: root.row.values
                compact: true
                iconSize: 10
                Layout.topMargin: 6
                Layout.fillWidth: true
            }
        }
        EpisodeTrailingArea {
            id: trailing
            row: root.row
            alongside: true
            visible: implicitWidth > 0
            Layout.leftMargin: 8
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
