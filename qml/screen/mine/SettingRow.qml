import QtQuick
import QtQuick.Controls
import Heyin

// One 55-high settings row: its label at the left, its action at the right.
// `wholeRow` makes the whole row react; otherwise only the action does.
Item {
    id: row
    property string label
    property string actionText
    property color actionColor: "#999999"
    property Component actionItem
    property bool wholeRow: false
    signal activated()

    width: parent ? parent.width : 0
    height: 55

    MouseArea {
        anchors.fill: parent
        enabled: row.wholeRow
        onClicked: row.activated()
    }
    Label {
        objectName: "rowLabel"
        textFormat: Text.PlainText
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        font.pixelSize: 15
        color: "#222222"
    }
    AbstractButton {
        objectName: "rowAction"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: 40
        width: Math.max(40, implicitContentWidth)
        onClicked: row.activated()
        contentItem: row.actionItem ? actionLoader : actionLabel
        Loader { id: actionLoader; sourceComponent: row.actionItem; visible: !!row.actionItem }
        Label {
            id: actionLabel
            objectName: "actionText"
            textFormat: Text.PlainText
            visible: !row.actionItem
            text: row.actionText
            font.pixelSize: 15
            color: row.actionColor
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
        }
    }
}
