import QtQuick
import QtQuick.Shapes
import Heyin

// A filled triangle pointing up, base along the bottom, in a size × size square.
ClippedShape {
    id: root
    property color color: "black"
    property real size: 10

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size

    ShapePath {
        fillColor: root.color
        strokeColor: "transparent"
        strokeWidth: 0
        startX: 0; startY: root.height
        PathLine { x: root.width / 2; y: 0 }
        PathLine { x: root.width; y: root.height }
        PathLine { x: 0; y: root.height }
    }
}
