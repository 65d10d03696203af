import QtQuick
import QtQuick.Controls
import Heyin

// One row of a settings-style account form: its label at the leading edge
// and the row's input (any children) filling the rest, with a thin line under it.
Item {
    id: row

    property string label
    property real labelWidth: 80
    property bool divider: true
    default property alias content: slot.data

    width: parent ? parent.width : 0
    height: 56

    Label {
        id: caption
        textFormat: Text.PlainText
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: row.labelWidth
        text: row.label
        elide: Text.ElideRight
        font.pixelSize: 15
        color: "#333333"
    }
    Item {
        id: slot
        anchors.left: caption.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
    }
    Divider {
        visible: row.divider
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: "#E0E0E0"
    }
}
