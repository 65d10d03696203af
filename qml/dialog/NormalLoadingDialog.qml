import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Heyin

// A dim full-screen layer with a white box and a spinning stroke. It has no
// way to close itself: the opener closes it (pop) when the work is done.
Popup {
    id: root
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 0
    x: 0
    y: 0
    width: ScreenMetrics.screenWidth
    height: ScreenMetrics.screenHeight
    background: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
    Overlay.modal: Item {}

    readonly property color strokeColor: MyTheme.lightTheme.primary

    contentItem: Item {
        Rectangle {
            objectName: "loadingBox"
            width: 200
            height: 200
            radius: 10
            color: "white"
            anchors.centerIn: parent

            Item {
                id: spinner
                width: 100
                height: 100
                anchors.centerIn: parent

                Shape {
                    anchors.fill: parent
                    ShapePath {
                        strokeColor: "white"
                        strokeWidth: 2
                        fillColor: "transparent"
                        PathAngleArc {
                            centerX: 50; centerY: 50; radiusX: 49; radiusY: 49
                            startAngle: 0; sweepAngle: 360
                        }
                    }
                    ShapePath {
                        strokeColor: root.strokeColor
                        strokeWidth: 2
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        PathAngleArc {
                            centerX: 50; centerY: 50; radiusX: 49; radiusY: 49
                            startAngle: -90; sweepAngle: 270
                        }
                    }
                }
                RotationAnimator on rotation {
                    from: 0
                    to: 360
                    duration: 1000
                    loops: Animation.Infinite
                    running: root.visible
                }
            }
        }
    }
}
