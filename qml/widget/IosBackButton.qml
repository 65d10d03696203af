import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Heyin

// The thin iOS-style back chevron. Clicking runs backAction: by default one
// step back through the navigator (to "/" when nothing is below).
ToolButton {
    id: control
    property color color: "#000000"
    property var backAction: function() { NavigatorProxy.pop() }

    implicitWidth: 48
    implicitHeight: 48
    Accessible.name: "返回"
    onClicked: backAction()

    contentItem: Item {
        Shape {
            anchors.centerIn: parent
            width: 12
            height: 20
            antialiasing: true
            ShapePath {
                strokeColor: control.color
                strokeWidth: 2.5
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                startX: 10; startY: 1
                PathLine { x: 2; y: 10 }
                PathLine { x: 10; y: 19 }
            }
        }
    }
}
