import QtQuick
import QtQuick.Layouts
import Heyin

// History episode row: the player's history list and recently played. The
// progress is the record's own: "已听完" when it says finished, else the
// position reached.
Item {
    id: root
    required property Item row
    readonly property var insets: row.contentInsets
    readonly property EpisodeItemValues values: row.values

    implicitHeight: Math.max(88, body.implicitHeight + insets.top + insets.bottom)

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

            RowLayout {
                spacing: 4
                Layout.fillWidth: true
                Text {
                    objectName: "titleText"
                    text: root.values.title
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.bold: true
                    color: root.row.highlighted ? root.row.primary : root.row.theme.text
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                }
                EpisodeKindBadge { kind: root.values.kind }
            }

            RowLayout {
                spacing: 0
                Layout.topMargin: 6
                Layout.fillWidth: true
                SquareImage {
                    objectName: "podcastLogo"
                    visible: root.row.showPodcastIcon
                    url: root.values.podcastIcon
                    side: 26
                    imageRadius: 13
                    Layout.preferredWidth: 26
                    Layout.preferredHeight: 26
                    Layout.rightMargin: 6
                }
                Text {
                    objectName: "podcastName"
                    text: root.row.showPodcastName ? root.values.podcastName : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: root.row.theme.dark ? "#CCCCCC" : "#333333"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    Layout.rightMargin: 8
                }
                TextHighlight {
                    objectName: "playedText"
                    visible: !root.values.finished
                    fullText: root.values.playedText
                    keyword: root.values.playedPositionText
                    normalColor: "#999999"
                    highlightColor: root.row.primary
                    wrapMode: Text.NoWrap
                    font.pixelSize: 12
                }
                FinishedBadgeWidget {
                    objectName: "finishedBadge"
                    visible: root.values.finished
                }
            }

            Rectangle {
                objectName: "albumChip"
                visible: root.values.historyAlbumName !== ""
                radius: 4
                color: Qt.rgba(root.row.primary.r, root.row.primary.g, root.row.primary.b, 0.10)
                implicitWidth: albumName.implicitWidth + 12
                implicitHeight: albumName.implicitHeight + 4
                Layout.topMargin: 4
                Layout.maximumWidth: parent.width
                Text {
                    id: albumName
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 12)
                    text: root.values.historyAlbumName
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: root.row.primary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }

            EpisodeDetailRow {
                values: root.values
                textColor: "#999999"
                fontSize: 13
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
