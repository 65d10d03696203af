import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// The album page's header: cover, title, the description that folds at two
// lines, the programme and the two counters.
Item {
    id: root
    required property RecColDetailsViewModel vm
    property real coverSize: 120
    property real gap: 16
    property bool landscape: false
    property bool shortWindow: false
    property bool expanded: false
    readonly property var album: vm.album
    readonly property color primary: MyTheme.lightTheme.primary

    implicitHeight: vm.albumLoading && !vm.hasAlbum ? 200 + 56 : content.implicitHeight + 56 + 2 * gap

    StrokeSpinner {
        anchors.centerIn: parent
        width: 28
        height: 28
        visible: root.vm.albumLoading && !root.vm.hasAlbum
        running: visible
        color: root.primary
    }

    RowLayout {
        id: content
        visible: !(root.vm.albumLoading && !root.vm.hasAlbum)
        x: 15
        y: 56 + root.gap
        width: parent.width - 30
        spacing: 12

        SquareImage {
            objectName: "albumCover"
            url: root.album.logoFullUrl
            side: root.coverSize
            imageRadius: root.landscape ? 8 : 12
            Layout.alignment: Qt.AlignTop
        }
        ColumnLayout {
            spacing: 6
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            Label {
                objectName: "albumTitle"
                text: root.album.name
                textFormat: Text.PlainText
                font.pixelSize: 18
                font.bold: true
                wrapMode: Text.Wrap
                maximumLineCount: root.landscape ? 2 : 6
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Item {
                id: description
                visible: root.album.description !== ""
                Layout.fillWidth: true
                implicitHeight: descriptionText.implicitHeight + (probe.truncated ? toggle.implicitHeight : 0)
                // Measures the text at two lines to know whether it folds.
                Text {
                    id: probe
                    visible: false
                    width: parent.width
                    text: root.album.description
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                }
                Text {
                    id: descriptionText
                    objectName: "albumDescription"
                    width: parent.width
                    text: root.album.description
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: "#666666"
                    wrapMode: Text.Wrap
                    maximumLineCount: root.expanded ? 1000 : 2
                    elide: Text.ElideRight
                    // The fold and unfold fade in over 200 ms.
                    NumberAnimation on opacity { id: fade; from: 0; to: 1; duration: 200; running: false }
                }
                Label {
                    id: toggle
                    objectName: "descriptionToggle"
                    textFormat: Text.PlainText
                    anchors.top: descriptionText.bottom
                    visible: probe.truncated
                    text: root.expanded ? "收起 ▲" : "展开 ▼"
                    color: root.primary
                    font.pixelSize: 13
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: probe.truncated
                    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: {
                        root.expanded = !root.expanded
                        fade.restart()
                    }
                }
            }
            RowLayout {
                spacing: 6
                SquareImage {
                    url: root.album.podcast.logoFullUrl
                    side: root.landscape ? 16 : 20
                    imageRadius: 4
                }
                Label {
                    objectName: "albumPodcast"
                    text: root.album.podcast.name !== "" ? root.album.podcast.name : " "
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: "#333333"
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            RowLayout {
                visible: !root.shortWindow
                spacing: 4
                Icon { asset: "images/recommend/ic_home_listener.webp"; size: 14; color: "#999999" }
                Label { text: root.album.playedCountStr; textFormat: Text.PlainText; font.pixelSize: 12; color: "#999999" }
                Item { width: 12; height: 1 }
                Icon { asset: "images/recommend/ic_collection_rec_folder.webp"; size: 14; color: "#999999" }
                Label {
                    objectName: "episodeCount"
                    textFormat: Text.PlainText
                    visible: root.vm.hasAlbum
                    text: "共" + root.album.episodeCount + "节"
                    font.pixelSize: 12
                    color: "#999999"
                }
            }
        }
    }
}
