import QtQuick
import QtQuick.Controls
import Heyin

// The mini player bar at the bottom of list pages: the audio service's current
// item with a turning cover, play/pause, the queue sheet and a progress line.
// A tap outside the buttons opens the audio player page.
Rectangle {
    id: root
    objectName: "botPlayWidget"
    readonly property var theme: MyTheme.lightTheme
    readonly property var item: AudioPlayerService.currentMediaItem
    readonly property var extras: item && item.extras ? item.extras : ({})
    readonly property string title: item && item.title ? item.title : ""
    readonly property string author: item ? (item.artist ? item.artist : (item.album ? item.album : "")) : ""
    // The position follows the player only while the bar is shown: under
    // another page, or in a window minimised or unmapped, each report would
    // redraw the line for nothing, and the player reports at the drawn rate
    // only while something shows it.
    readonly property real shownPosition: playingPosition.position
    PlayingPosition {
        id: playingPosition
        active: root.visible && WindowShown.shown
    }
    readonly property real progress: PlayerControls.progressFraction(root.shownPosition, AudioPlayerService.duration)
    readonly property bool playing: AudioPlayerService.playing
    // The cover's turning: 6.2831854 turns per 30-s cycle, created stopped;
    // it stands while paused or while the bar's page is under another one.
    readonly property alias rotationRunning: turner.started
    readonly property alias turns: turner.turns

    implicitWidth: 390
    implicitHeight: 90 + ScreenMetrics.safeAreaBottom
    color: theme.dark ? "#000000" : "#FFFFFF"

    // The soft shadow above the bar.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.top
        height: 15
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0.5, 0.5, 0.5, 0) }
            GradientStop { position: 1.0; color: Qt.rgba(0.5, 0.5, 0.5, 30 / 255) }
        }
    }

    CoverTurner {
        id: turner
        item: cover
        cycleTurns: 6.2831854
        playing: root.playing
        onScreen: root.visible
    }

    MouseArea {
        objectName: "openPlayerArea"
        anchors.fill: parent
        onClicked: NavigatorProxy.pushNamed("/play/audio")
    }

    // Over the column the bar's content keeps to, as the line of that content.
    Rectangle {
        objectName: "progressLine"
        anchors.top: parent.top
        x: PageLayout.contentX(root.width)
        // Whole pixels: the line moves (and redraws) only when it grows by one.
        width: Math.round(PageLayout.contentWidth(root.width) * root.progress)
        height: 2
        color: root.theme.primary
    }

    // Cover, title and buttons keep together over the page's readable
    // column: on a wide window the play button stays beside its title.
    Item {
        objectName: "miniContent"
        anchors.fill: parent
        anchors.leftMargin: PageLayout.contentX(root.width) + 15
        anchors.rightMargin: root.width - PageLayout.contentX(root.width) - PageLayout.contentWidth(root.width) + 15
        anchors.topMargin: 12
        anchors.bottomMargin: 10 + ScreenMetrics.safeAreaBottom

        NormalImage {
            id: cover
            objectName: "miniCover"
            width: 48
            height: 48
            radius: 24
            anchors.verticalCenter: parent.verticalCenter
            url: root.extras.playingAlbumIcon ? String(root.extras.playingAlbumIcon) : ""
        }

        Column {
            anchors.left: cover.right
            anchors.leftMargin: 15
            anchors.right: controls.left
            anchors.rightMargin: 15
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Label {
                objectName: "miniTitle"
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: 600
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: root.theme.dark ? "#FFFFFF" : "#000000"
            }
            Label {
                objectName: "miniAuthor"
                visible: root.author !== ""
                width: parent.width
                text: root.author
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: "#999999"
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        Row {
            id: controls
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            ToolButton {
                objectName: "miniPlayButton"
                width: 48
                height: 48
                Accessible.name: root.playing ? "暂停" : "播放"
                contentItem: Icon {
                    name: root.playing ? "pause_circle_outline" : "play_circle_outline"
                    size: 32
                    color: root.theme.primary
                }
                onClicked: PlayerControls.miniBarPlayPause()
            }
            ToolButton {
                objectName: "miniListButton"
                width: 40
                height: 40
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: "播放列表"
                contentItem: Icon { name: "playlist_play"; size: 24; color: root.theme.dark ? "#FFFFFF" : "#333333" }
                onClicked: PlayerControls.showPlayListDialog()
            }
        }
    }
}
