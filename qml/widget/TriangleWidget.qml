import QtQuick

// A filled triangle pointing up, base along the bottom, in a size × size
// square. Drawn on a canvas, so a strip or list that clips it hides it as it
// hides its other pictures (the software renderer draws a Shape past clips).
Canvas {
    id: root
    property color color: "black"
    property real size: 10

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size

    onColorChanged: requestPaint()
    onPaint: {
        const c = getContext("2d")
        c.reset()
        c.fillStyle = root.color
        c.beginPath()
        c.moveTo(0, height)
        c.lineTo(width / 2, 0)
        c.lineTo(width, height)
        c.closePath()
        c.fill()
    }
}
