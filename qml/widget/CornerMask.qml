import QtQuick

// Paints the four corners outside a rounded rectangle in `color`, so that
// what lies below looks clipped to rounded corners (Qt 6.4 has no cheap
// rounded clip for moving content). Each corner is a small canvas, a picture
// that the page's scrolling view clips like its others (the software
// renderer draws a Shape past clips: a card's corners showed over the bars
// above the list as it scrolled under them).
Item {
    id: root
    property real radius: 12
    property color color: "#FFFFFF"

    function repaint() {
        for (let i = 0; i < corners.count; ++i)
            corners.itemAt(i).requestPaint()
    }
    onColorChanged: repaint()
    onRadiusChanged: repaint()

    Repeater {
        id: corners
        model: 4
        delegate: Canvas {
            required property int index
            readonly property bool atRight: index % 2 === 1
            readonly property bool atBottom: index >= 2
            width: root.radius
            height: root.radius
            x: atRight ? root.width - root.radius : 0
            y: atBottom ? root.height - root.radius : 0
            // From the square's outer corner along its outer edge to the
            // quarter circle round its inner corner, and the short way round
            // that circle back to the other outer edge.
            onPaint: {
                const c = getContext("2d")
                c.reset()
                const r = root.radius
                if (r <= 0)
                    return
                const cx = atRight ? 0 : r
                const cy = atBottom ? 0 : r
                c.fillStyle = root.color
                c.beginPath()
                c.moveTo(atRight ? r : 0, atBottom ? r : 0)
                c.lineTo(atRight ? r : 0, cy)
                c.arc(cx, cy, r, atRight ? 0 : Math.PI, atBottom ? Math.PI / 2 : -Math.PI / 2, atRight !== atBottom)
                c.closePath()
                c.fill()
            }
        }
    }
}
