import QtQuick
import QtQuick.Shapes
import Heyin

// A circular stroke spinner: a three-quarter arc turning on a full track.
Item {
    id: root
    property color color: "white"
    property color trackColor: "transparent"
    property real strokeWidth: 2
    property bool running: visible
    implicitWidth: 40
    implicitHeight: 40

    readonly property real radius: Math.min(width, height) / 2 - strokeWidth / 2

    ClippedShape {
        id: shape
        anchors.fill: parent
        ShapePath {
            strokeColor: root.trackColor
            strokeWidth: root.strokeWidth
            fillColor: "transparent"
            PathAngleArc {
                centerX: root.width / 2; centerY: root.height / 2
                radiusX: root.radius; radiusY: root.radius
                startAngle: 0; sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: root.color
            strokeWidth: root.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: root.width / 2; centerY: root.height / 2
                radiusX: root.radius; radiusY: root.radius
                startAngle: -90; sweepAngle: 270
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.running
        }
    }
}
