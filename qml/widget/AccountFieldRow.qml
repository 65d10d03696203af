import QtQuick
import Heyin

// One row of an account form: the row's picture at the leading edge and the
// row's input (any children) filling the rest, with a thin line under it.
Item {
    id: row

    property string asset
    property bool divider: true
    default property alias content: slot.data

    width: parent ? parent.width : 0
    height: 60

    Icon {
        id: icon
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        asset: row.asset
        size: 24
        color: "#666666"
    }
    Item {
        id: slot
        anchors.left: icon.right
        anchors.leftMargin: 10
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
