import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Heyin

// The head of the audio player: title, description, the turning cover disc,
// the function buttons, the position slider and the transport row.
Item {
    id: head
    objectName: "playerHead"
    required property AudioPlayingViewModel vm
    required property AudioPlayingPageState pageState
    property real screenWidth: width
    property real screenHeight: 844
    readonly property var theme: MyTheme.lightTheme
    readonly property var item: AudioPlayerService.currentMediaItem
    readonly property var extras: item && item.extras ? item.extras : ({})
    readonly property bool wide: screenWidth > 360
    readonly property real disc: PlayerControls.coverDiscSize(screenWidth, screenHeight)
    // The cover disc, where the page's toasts go (no control lies on it).
    readonly property Item coverArea: discArea
    readonly property int state: AudioPlayerService.processingState
    readonly property bool busy: state === ProcessingState.Loading || state === ProcessingState.Buffering
    readonly property bool playing: AudioPlayerService.playing
    // Nothing loaded: the controls are drawn off and take no tap.
    readonly property bool live: vm.hasEpisode
    // The cover's turning: 1.57079635 turns per 30-s cycle, created stopped;
    // it stands while paused or while the page is under another one. It
    // steps with the position reports (four a second while playing), in the
    // frames that redraw the time and the slider.
    readonly property alias turns: turner.turns
    readonly property alias rotationRunning: turner.started
    readonly property alias rotationPaused: turner.paused
    // The position follows the player only while the head is shown: under
    // another page, or in a window minimised or unmapped, each report would
    // lay out the time for nothing, and the player reports at the drawn rate
    // only while something shows it.
    readonly property alias shownPosition: playingPosition.position
    PlayingPosition {
        id: playingPosition
        active: head.visible && WindowShown.shown
    }

    implicitHeight: column.implicitHeight + 24

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#FFFFFF" }
            GradientStop { position: 0.55; color: "#E3F0FF" }
            GradientStop { position: 1.0; color: "#F5F9FF" }
        }
    }

    CoverTurner {
        id: turner
        item: discCover
        cycleTurns: 1.57079635
        stepsPerSecond: 4
        playing: head.playing
        onScreen: head.visible
        beat: playingPosition
    }

    Column {
        id: column
        width: parent.width
        spacing: 0

        // Under the page's top bar, which the list starts below.
        Item { width: 1; height: 30 }

        Label {
            objectName: "headTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: head.width - 50
            horizontalAlignment: Text.AlignHCenter
            text: head.item && head.item.title ? head.item.title : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 18
            font.bold: true
            color: "#000000"
        }
        Item { width: 1; height: 6 }
        // Two lines at most; the lines past them are cut off.
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: head.width - 50
            height: Math.min(description.implicitHeight,
                             Math.ceil(description.contentHeight / Math.max(1, description.lineCount) * 2))
            clip: true
            SelectableText {
                id: description
                objectName: "headDescription"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: head.extras.playingDescription ? String(head.extras.playingDescription) : ""
                font.pixelSize: 13
                color: "#666666"
            }
        }
        Item { width: 1; height: 20 }

        // The disc: white ring, light-blue shadow, the cover turning inside.
        Item {
            id: discArea
            anchors.horizontalCenter: parent.horizontalCenter
            width: head.disc
            height: head.disc
            Rectangle {
                anchors.centerIn: parent
                width: parent.width + 12
                height: width
                radius: width / 2
                color: Qt.rgba(0.55, 0.75, 1.0, 0.25)
            }
            Rectangle {
                objectName: "coverDisc"
                anchors.fill: parent
                radius: width / 2
                color: "#FFFFFF"
                border.color: "#FFFFFF"
                border.width: 7
            }
            NormalImage {
                id: discCover
                objectName: "discCover"
                anchors.centerIn: parent
                width: head.disc * 0.85
                height: width
                radius: width / 2
                url: head.extras.playingAlbumIcon ? String(head.extras.playingAlbumIcon) : ""
            }
            Rectangle {
                anchors.centerIn: parent
                visible: head.busy
                width: head.disc * 0.85
                height: width
                radius: width / 2
                color: Qt.rgba(0, 0, 0, 0.5)
                StrokeSpinner {
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    strokeWidth: 3
                    color: "white"
                }
            }
        }
        Item { width: 1; height: 20 }

        // Function buttons: timer, handout, video, speed.
        Row {
            objectName: "functionRow"
            enabled: head.live
            opacity: enabled ? 1 : 0.4
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: head.wide ? 24 : 16
            readonly property int iconSize: head.wide ? 36 : 32

            ToolButton {
                objectName: "timerButton"
                width: 48
                height: 48
                Accessible.name: "定时"
                onClicked: head.vm.setTimerClosePlayThisEpisode()
                contentItem: Item {
                    Icon {
                        anchors.centerIn: parent
                        asset: "images/support/ic_playing_timer.webp"
                        size: parent.parent.parent.iconSize
                        color: "#333333"
                    }
                    Rectangle {
                        objectName: "timerBadge"
                        visible: AudioPlayerService.stopAfterCurrent
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        width: badgeText.implicitWidth + 6
                        height: badgeText.implicitHeight + 2
                        radius: 3
                        color: head.theme.primary
                        Label {
                            id: badgeText
                            anchors.centerIn: parent
                            text: "已设置"
                            font.pixelSize: 9
                            color: "white"
                        }
                    }
                }
            }
            ToolButton {
                objectName: "handoutButton"
                visible: head.vm.playingTextUrl !== ""
                width: 48
                height: 48
                Accessible.name: "讲义"
                onClicked: head.vm.showHandout()
                contentItem: Icon { asset: "images/support/ic_playing_word.webp"; size: parent.parent.iconSize; color: "#333333" }
            }
            ToolButton {
                objectName: "videoButton"
                visible: head.vm.playingVideoUrl !== ""
                width: 48
                height: 48
                Accessible.name: "视频"
                onClicked: head.vm.showVideo()
                contentItem: Icon { asset: "images/support/ic_playing_video.webp"; size: parent.parent.iconSize; color: "#333333" }
            }
            PlaybackSpeedDisplayWidget {
                objectName: "speedButton"
                anchors.verticalCenter: parent.verticalCenter
                speed: AudioPlayerService.playbackSpeed
                size: head.wide ? 42 : 36
                onTap: function() { PlayerControls.showSpeedPicker(AudioPlayerService.playbackSpeed) }
            }
        }
        Item { width: 1; height: 12 }

        // Slider row.
        Item {
            id: sliderRow
            enabled: head.live
            opacity: enabled ? 1 : 0.4
            width: parent.width
            height: 40
            readonly property int durationS: PlayerControls.shownSeconds(AudioPlayerService.duration)
            readonly property int positionS: playingPosition.shownSeconds
            Label {
                id: leftLabel
                objectName: "positionLabel"
                textFormat: Text.PlainText
                anchors.left: parent.left
                anchors.leftMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                text: AppUtils.formatDuration(slider.pressed ? Math.trunc(slider.value * sliderRow.durationS)
                                                              : sliderRow.positionS)
                font.pixelSize: 12
                color: "#666666"
            }
            Slider {
                id: slider
                objectName: "positionSlider"
                anchors.left: leftLabel.right
                anchors.right: rightLabel.left
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                from: 0
                to: 1
                Material.accent: head.theme.primary
                // In steps of one pixel of the track: the handle moves (and
                // redraws) only when it moves by one. The fraction counts
                // whole seconds, so it follows the shown second rather than
                // every report.
                readonly property real track: Math.max(1, Math.round(availableWidth))
                value: Math.round(PlayerControls.progressFraction(sliderRow.positionS * 1000, AudioPlayerService.duration)
                                  * track) / track
                onMoved: PlayerControls.seekToSeconds(Math.trunc(value * sliderRow.durationS))
                onPressedChanged: {
                    if (!pressed)
                        PlayerControls.seekAndReport(Math.trunc(value * sliderRow.durationS))
                }
            }
            Label {
                id: rightLabel
                objectName: "durationLabel"
                textFormat: Text.PlainText
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                text: AppUtils.formatDuration(sliderRow.durationS)
                font.pixelSize: 12
                color: "#666666"
            }
        }
        Item { width: 1; height: 8 }

        // Transport row.
        Row {
            id: transport
            objectName: "transportRow"
            anchors.horizontalCenter: parent.horizontalCenter
            readonly property var sizes: PlayerControls.transportSizes(head.width)
            readonly property int mode: AudioPlayerService.playbackMode
            height: 60

            component TransportButton: ToolButton {
                property string iconAsset
                enabled: head.live
                opacity: enabled ? 1 : 0.4
                width: Math.max(transport.sizes.least, transport.sizes.icon + 2 * transport.sizes.inset)
                height: width
                anchors.verticalCenter: parent.verticalCenter
                contentItem: Icon { asset: parent.iconAsset; size: transport.sizes.icon; color: "#333333" }
            }

            TransportButton {
                objectName: "modeButton"
                // Scoped: QML reads only capitalised enum values unscoped, and
                // these are lower case ("PlaybackMode.shuffle" is undefined).
                iconAsset: transport.mode === PlaybackMode.PlaybackMode.shuffle ? "images/support/ic_play_random.webp"
                         : transport.mode === PlaybackMode.PlaybackMode.repeatOne ? "images/support/ic_play_loop.webp"
                         : "images/support/ic_sequential_playback.webp"
                Accessible.name: "播放顺序"
                onClicked: PlayerControls.togglePlaybackMode()
            }
            Item { width: transport.sizes.outerGap; height: 1 }
            TransportButton {
                objectName: "previousButton"
                iconAsset: "images/support/ic_previous_song.webp"
                Accessible.name: "上一首"
                onClicked: head.vm.playPrevious()
            }
            Item { width: transport.sizes.innerGap; height: 1 }
            Item {
                width: 60
                height: 60
                enabled: head.live
                opacity: enabled ? 1 : 0.4
                StrokeSpinner {
                    objectName: "playSpinner"
                    visible: head.busy
                    anchors.centerIn: parent
                    width: 40
                    height: 40
                    strokeWidth: 3
                    color: head.theme.primary
                }
                Rectangle {
                    objectName: "playButton"
                    visible: !head.busy
                    anchors.fill: parent
                    radius: width / 2
                    color: head.theme.primary
                    Accessible.role: Accessible.Button
                    Accessible.name: head.playing ? "暂停" : "播放"
                    Icon {
                        anchors.centerIn: parent
                        asset: head.playing ? "images/support/ic_pause_audio.webp" : "images/support/ic_playing_audio.webp"
                        size: 34
                        color: "white"
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: PlayerControls.playStartAudio()
                    }
                }
            }
            Item { width: transport.sizes.innerGap; height: 1 }
            TransportButton {
                objectName: "nextButton"
                iconAsset: "images/support/ic_next_song.webp"
                Accessible.name: "下一首"
                onClicked: head.vm.playNext()
            }
            Item { width: transport.sizes.outerGap; height: 1 }
            TransportButton {
                objectName: "queueButton"
                // Live also with nothing loaded: its sheet lists the recent history.
                enabled: true
                iconAsset: "images/support/ic_play_list.webp"
                Accessible.name: "播放列表"
                onClicked: PlayerControls.showPlayListDialog()
                Rectangle {
                    objectName: "albumBadge"
                    visible: head.pageState.isLoadingAlbum
                    anchors.right: parent.right
                    anchors.top: parent.top
                    width: 16
                    height: 16
                    radius: 8
                    color: "#2196F3"
                    StrokeSpinner { anchors.centerIn: parent; width: 10; height: 10; strokeWidth: 1.5; color: "white" }
                }
            }
        }
    }
}
