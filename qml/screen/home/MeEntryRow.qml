import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// One row of the me tab: a 16 × 16 icon and its label, a forward arrow on
// the right (or the version text and its red dot), a thin divider below.
AbstractButton {
    id: root
    property string label
    property string asset
    property bool card: false
    property real rowHeight: 52
    property bool showDivider: !card
    property bool showArrow: true
    property string trailingText
    property bool showDot: false

    signal tapped()
    onClicked: tapped()

    HoverWash { radius: root.card ? 12 : 0 }

    implicitHeight: rowHeight
    background: Rectangle {
        radius: root.card ? 12 : 0
        color: root.pressed ? "#F0F0F0" : (root.card ? "#FFFFFF" : "transparent")
        Divider {
            visible: root.showDivider
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.bottom: parent.bottom
            color: "#E5E5E5"
        }
    }
    contentItem: RowLayout {
        spacing: 10
        Item { Layout.preferredWidth: 6 }
        Icon {
            asset: root.asset
            size: 16
            color: "#555555"
        }
        Label {
            Layout.fillWidth: true
            text: root.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 15
            color: "#000000"
        }
        Label {
            objectName: "trailingText"
            visible: root.trailingText !== ""
            text: root.trailingText
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: "#9E9E9E"
        }
        Rectangle {
            objectName: "newVersionDot"
            visible: root.showDot
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
            radius: 6
            color: "#FF3B30"
        }
        Icon {
            visible: root.showArrow
            name: "chevron_right"
            size: 16
            color: "#9E9E9E"
        }
        Item { Layout.preferredWidth: 6 }
    }
}
