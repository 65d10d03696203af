import QtQuick
import QtQuick.Controls
import Heyin

// One quick entry of the me tab: an icon over its label.
AbstractButton {
    id: root
    property bool compact: false
    property string label
    property string asset

    signal tapped()
    onClicked: tapped()

    HoverWash { radius: 8 }

    background: Rectangle {
        radius: 8
        color: root.pressed ? "#10000000" : "transparent"
    }
    contentItem: Item {
        Column {
            anchors.centerIn: parent
            spacing: root.compact ? 2 : 8
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                asset: root.asset
                size: root.compact ? 30 : 44
                color: MyTheme.current.primary
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.label
                textFormat: Text.PlainText
                font.pixelSize: root.compact ? 11 : 14
                color: "#000000"
            }
        }
    }
}
