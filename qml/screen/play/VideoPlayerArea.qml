import QtQuick
import QtQuick.Controls
import QtMultimedia
import Heyin

// The black player area: the loading view until the player is ready, then
// the video with the buffering spinner, the big play button and the control
// bar; in full screen a tap on the video shows or hides the controls.
Rectangle {
    id: area
    objectName: "playerArea"
    required property VideoPlayingPageState controller
    readonly property bool ready: controller.isInitialized
    readonly property bool fullScreen: controller.isFullScreen && ready

    color: "#000000"
    clip: true

    Column {
        objectName: "loadingView"
        visible: !area.ready
        anchors.centerIn: parent
        spacing: 12
        StrokeSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 32
            height: 32
            strokeWidth: 3
            color: "#FFFFFF"
        }
        Label {
            objectName: "statusText"
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: area.controller.statusText
            color: "#FFFFFF"
            font.pixelSize: 14
        }
    }

    VideoOutput {
        id: output
        objectName: "videoOutput"
        anchors.fill: parent
        visible: area.ready
        fillMode: VideoOutput.PreserveAspectFit
        Component.onCompleted: area.controller.setVideoOutput(output)
    }

    MouseArea {
        objectName: "tapLayer"
        anchors.fill: parent
        // A tap on the picture shows or hides the controls; keys reach them as they are.
        property bool tabStop: false
        visible: area.fullScreen
        onClicked: area.controller.tapVideo()
    }

    // Lets taps through to the layer below.
    StrokeSpinner {
        objectName: "bufferingSpinner"
        visible: area.ready && area.controller.isBuffering
        anchors.centerIn: parent
        width: 40
        height: 40
        strokeWidth: 3
        color: "#FFFFFF"
    }

    Rectangle {
        objectName: "bigPlayButton"
        visible: area.ready && !area.controller.isPlaying && !area.controller.isBuffering
        anchors.centerIn: parent
        width: 64
        height: 64
        radius: 32
        color: Qt.rgba(0, 0, 0, 0.5)
        Accessible.role: Accessible.Button
        Accessible.name: "播放"
        Icon {
            anchors.centerIn: parent
            name: "play_arrow"
            size: 40
            color: "#FFFFFF"
        }
        MouseArea {
            anchors.fill: parent
            onClicked: {
                area.controller.togglePlayPause()
                if (area.controller.isFullScreen)
                    area.controller.startControllerHideTimer()
            }
        }
    }

    // Space on the page: what the control bar's play/pause button does, shown
    // or not.
    function playPause() { controlBar.playPause() }

    VideoControlBar {
        id: controlBar
        visible: area.ready && (!area.fullScreen || area.controller.showControls)
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        controller: area.controller
    }
}
