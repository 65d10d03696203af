import QtQuick
import QtQuick.Layouts
import Heyin

// Search-result episode row: cover, title, programme and details in a fixed
// 100-px row. It never carries a menu.
Item {
    id: root
    required property Item row

    implicitHeight: 100

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 15
        anchors.rightMargin: 15
        spacing: 10

        SquareImage {
            objectName: "episodeCover"
            url: root.row.values.episodeIcon
            side: 80
            imageRadius: 8
            Layout.preferredWidth: 80
            Layout.preferredHeight: 80
            Layout.alignment: Qt.AlignVCenter
        }
        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            Layout.preferredHeight: 80
            Layout.maximumHeight: 80
            Layout.alignment: Qt.AlignVCenter
            EpisodeTitleRow {
                values: root.row.values
                current: root.row.highlighted
                primary: root.row.primary
                textColor: root.row.theme.text
                showDocuments: false
                fontSize: 15
                Layout.fillWidth: true
            }
            Item { Layout.fillHeight: true }
            EpisodeProgrammeLine {
                values: root.row.values
                logoSize: 24
                gap: 5
                fontSize: 13
                fontWeight: Font.Normal
                nameColor: "#666666"
                Layout.fillWidth: true
            }
            Item { Layout.fillHeight: true }
            EpisodeDetailRow {
                values: root.row.values
                Layout.fillWidth: true
            }
        }
    }

    Rectangle {
        x: 90
        width: parent.width - 90
        height: 1
        anchors.bottom: parent.bottom
        color: Qt.rgba(0, 0, 0, 0.03)
    }
}
