import QtQuick
import Heyin

// A circular stroke spinner: a three-quarter arc turning on a full track.
//
// Drawn on a canvas, a picture that lists and pagers clip like any other: Qt
// Quick's software renderer draws a Shape past its ancestors' clip (a row's
// or a next page's spinner showed outside its list or carousel). The arc is
// painted once (again when its look changes); the turning moves the picture.
//
// It turns only while its window is on screen, and by an animation of the
// window thread, which stops the moment it is told to. A scene-graph animator
// stops at the window's next frame: one stopped while the window was
// minimised or unmapped (a load that ended meanwhile) woke the window thread
// at the display's rate until the window came back.
Item {
    id: root
    property color color: "white"
    property color trackColor: "transparent"
    property real strokeWidth: 2
    property bool running: visible
    readonly property bool windowShown: WindowShown.shown
    implicitWidth: 40
    implicitHeight: 40

    readonly property real radius: Math.min(width, height) / 2 - strokeWidth / 2

    onColorChanged: arc.requestPaint()
    onTrackColorChanged: arc.requestPaint()
    onStrokeWidthChanged: arc.requestPaint()

    Canvas {
        id: arc
        anchors.fill: parent
        onPaint: {
            const c = getContext("2d")
            c.reset()
            if (root.radius <= 0)
                return
            const x = width / 2
            const y = height / 2
            c.lineWidth = root.strokeWidth
            c.strokeStyle = root.trackColor
            c.beginPath()
            c.arc(x, y, root.radius, 0, 2 * Math.PI, false)
            c.stroke()
            // From the top, three quarters clockwise.
            c.strokeStyle = root.color
            c.lineCap = "round"
            c.beginPath()
            c.arc(x, y, root.radius, -Math.PI / 2, Math.PI, false)
            c.stroke()
        }
        RotationAnimation on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.running && root.windowShown
        }
    }
}
