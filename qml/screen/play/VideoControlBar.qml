import QtQuick
import QtQuick.Controls
import Heyin

// The player's control bar: play/pause, position, the slider with the loaded
// part, length, mute and full screen. In full screen every button (and a tap
// on the bar itself) keeps the controls up for another 5 s.
Rectangle {
    id: bar
    objectName: "controlBar"
    required property VideoPlayingPageState controller
    readonly property bool fullScreen: controller.isFullScreen
    readonly property real durationSeconds: Math.floor(controller.totalDuration / 1000)
    readonly property real positionSeconds: Math.floor(controller.currentPosition / 1000)

    height: 44
    color: Qt.rgba(0, 0, 0, 0.55)

    function used() {
        if (bar.controller.isFullScreen)
            bar.controller.startControllerHideTimer()
    }

    // The play/pause button's action, also Space's on this page.
    function playPause() {
        if (bar.fullScreen)
            bar.controller.playPauseQuietly()
        else
            bar.controller.togglePlayPause()
        bar.used()
    }

    component ControlButton: Item {
        id: button
        property string icon
        signal tapped()
        width: 40
        height: 40
        Accessible.role: Accessible.Button
        Accessible.name: icon
        Icon {
            anchors.centerIn: parent
            name: button.icon
            size: 24
            color: "#FFFFFF"
        }
        MouseArea {
            anchors.fill: parent
            onClicked: button.tapped()
        }
    }

    // A tap between the buttons stays on the bar: it does not hide the controls.
    MouseArea {
        anchors.fill: parent
        property bool tabStop: false
        onClicked: bar.used()
    }

    Row {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 2

        ControlButton {
            objectName: "playPauseButton"
            anchors.verticalCenter: parent.verticalCenter
            icon: bar.controller.isPlaying ? "pause" : "play_arrow"
            onTapped: bar.playPause()
        }
        Label {
            objectName: "positionText"
            textFormat: Text.PlainText
            visible: bar.fullScreen
            anchors.verticalCenter: parent.verticalCenter
            text: bar.controller.formatDuration(bar.positionSeconds)
            color: "#FFFFFF"
            font.pixelSize: 12
        }
        Slider {
            id: slider
            objectName: "positionSlider"
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - x - trailing.width - 2 * row.spacing
            from: 0
            to: Math.max(1, bar.durationSeconds)
            value: bar.positionSeconds
            onMoved: {
                bar.controller.seekTo(Math.floor(value))
                bar.used()
            }
            onPressedChanged: {
                if (!pressed && !bar.fullScreen)
                    bar.controller.sliderReleased()
            }
            background: Item {
                x: slider.leftPadding
                y: slider.topPadding + slider.availableHeight / 2 - 1.5
                width: slider.availableWidth
                height: 3
                Rectangle { anchors.fill: parent; radius: 1.5; color: Qt.rgba(1, 1, 1, 0.3) }
                Rectangle {
                    objectName: "bufferedPart"
                    height: parent.height
                    radius: 1.5
                    color: Qt.rgba(1, 1, 1, 0.55)
                    width: bar.controller.totalDuration > 0
                           ? parent.width * Math.min(1, bar.controller.bufferedPosition / bar.controller.totalDuration) : 0
                }
                Rectangle {
                    height: parent.height
                    radius: 1.5
                    color: MyTheme.lightTheme.primary
                    width: slider.visualPosition * parent.width
                }
            }
            handle: Rectangle {
                x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: 12
                height: 12
                radius: 6
                color: "#FFFFFF"
            }
        }
        Row {
            id: trailing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Label {
                objectName: "timeText"
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: bar.fullScreen ? bar.controller.formatDuration(bar.durationSeconds)
                                     : bar.controller.formatDuration(bar.positionSeconds) + "/"
                                       + bar.controller.formatDuration(bar.durationSeconds)
                color: "#FFFFFF"
                font.pixelSize: 12
            }
            ControlButton {
                objectName: "muteButton"
                icon: bar.controller.isMuted ? "volume_off" : "volume_up"
                onTapped: {
                    bar.controller.toggleMute()
                    bar.used()
                }
            }
            ControlButton {
                objectName: "fullScreenButton"
                icon: bar.fullScreen ? "fullscreen_exit" : "fullscreen"
                onTapped: {
                    bar.controller.toggleFullScreen()
                    bar.used()
                }
            }
        }
    }
}
