import QtQuick
import QtQuick.Controls
import Heyin

// One tab of the home bar: a 21 × 21 icon over its label. Selected: the "_s"
// asset and the primary colour; otherwise the "_n" asset in grey.
AbstractButton {
    id: root
    property bool selected: false
    property string label
    property string assetBase
    property color primaryColor
    readonly property string asset: assetBase + (selected ? "_s.webp" : "_n.webp")
    readonly property color tint: selected ? primaryColor : "#ABACAC"

    signal tapped()
    onClicked: tapped()

    background: Rectangle {
        radius: 8
        color: root.pressed ? "#14000000" : "transparent"
    }
    HoverWash { radius: 8 }

    contentItem: Item {
        Column {
            anchors.centerIn: parent
            spacing: 3

            Icon {
                objectName: "tabIcon"
                anchors.horizontalCenter: parent.horizontalCenter
                asset: root.asset
                size: 21
                color: root.tint
            }
            Label {
                objectName: "tabLabel"
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.label
                textFormat: Text.PlainText
                color: root.tint
                font.pixelSize: 12
            }
        }
    }
}
