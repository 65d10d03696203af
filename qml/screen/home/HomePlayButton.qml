import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Heyin

// The centre of the home bar: the current item's progress ring, its turning
// cover and, on top, the play/pause sign or the restore spinner. A tap opens
// the audio player page; it never starts or pauses playback.
Item {
    id: root
    property color primaryColor
    property bool loadingHistory: false
    readonly property alias buttonState: buttonState
    readonly property alias coverRotation: cover.rotation

    signal tapped()

    objectName: "homePlayButton"
    implicitWidth: 50
    implicitHeight: 50

    HomePlayButtonState {
        id: buttonState
        onScreen: root.visible && WindowShown.shown
    }

    // Ring: radius 22, line 3, white track.
    Shape {
        id: ring
        objectName: "progressRing"
        anchors.centerIn: parent
        width: 50
        height: 50
        readonly property real radius: 22
        // The progress follows the player only while the ring is shown:
        // under another page each change would redraw the window for nothing.
        property real fraction: 0
        Binding on fraction {
            when: root.visible
            value: buttonState.progress
            restoreMode: Binding.RestoreNone
        }
        ShapePath {
            strokeColor: "#FFFFFF"
            strokeWidth: 3
            fillColor: "transparent"
            PathAngleArc {
                centerX: 25; centerY: 25
                radiusX: ring.radius; radiusY: ring.radius
                startAngle: 0; sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: ring.fraction > 0 ? root.primaryColor : "transparent"
            strokeWidth: 3
            fillColor: "transparent"
            PathAngleArc {
                centerX: 25; centerY: 25
                radiusX: ring.radius; radiusY: ring.radius
                startAngle: -90; sweepAngle: 360 * ring.fraction
            }
        }
    }

    NormalImage {
        id: cover
        objectName: "playCover"
        anchors.centerIn: parent
        width: 40
        height: 40
        radius: 40
        opacity: 0.7
        url: buttonState.coverUrl
    }

    // 1.57079635 turns per 30-s cycle, from 0 again at each cycle's end. It
    // stands while paused, and while the home is under another page, and goes
    // on from the angle it stood at. Three steps a second: on a 40-px cover
    // a step moves the rim 2 px, less than the player's large cover moves
    // at six, and every step redraws the window.
    readonly property alias rotationStarted: turner.started
    readonly property alias rotationTicking: turner.running
    CoverTurner {
        id: turner
        item: cover
        cycleTurns: 1.57079635
        stepsPerSecond: 3
        playing: buttonState.playing
        onScreen: root.visible
    }

    Item {
        objectName: "restoreSpinnerBox"
        visible: root.loadingHistory
        anchors.centerIn: parent
        width: 44
        height: 44
        StrokeSpinner {
            objectName: "restoreSpinner"
            anchors.centerIn: parent
            width: 24
            height: 24
            strokeWidth: 2
            color: root.primaryColor
        }
    }

    HoverWash {
        visible: !root.loadingHistory
        radius: width / 2
    }

    AbstractButton {
        objectName: "playToggle"
        visible: !root.loadingHistory
        enabled: !root.loadingHistory
        anchors.fill: parent
        onClicked: root.tapped()
        readonly property bool showsPause: buttonState.playing
        background: Item {}
        contentItem: Item {
            Icon {
                objectName: "playSign"
                anchors.centerIn: parent
                name: buttonState.playing ? "pause_circle_filled" : "play_circle_filled"
                size: 30
                color: root.primaryColor
            }
        }
    }
}
