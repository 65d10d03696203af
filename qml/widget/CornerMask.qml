import QtQuick
import QtQuick.Shapes

// Paints the four corners outside a rounded rectangle in `color`, so that
// what lies below looks clipped to rounded corners (Qt 6.4 has no cheap
// rounded clip for moving content).
Item {
    id: root
    property real radius: 12
    property color color: "#FFFFFF"

    Repeater {
        model: 4
        delegate: Shape {
            required property int index
            width: root.radius
            height: root.radius
            x: index % 2 === 0 ? 0 : root.width - root.radius
            y: index < 2 ? 0 : root.height - root.radius
            // Each corner is the top-left shape turned into place.
            rotation: [0, 90, 270, 180][index]
            ShapePath {
                fillColor: root.color
                strokeColor: "transparent"
                startX: 0; startY: 0
                PathLine { x: root.radius; y: 0 }
                PathArc { x: 0; y: root.radius; radiusX: root.radius; radiusY: root.radius; direction: PathArc.Counterclockwise }
                PathLine { x: 0; y: 0 }
            }
        }
    }
}
