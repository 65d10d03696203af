import QtQuick
import QtQuick.Controls
import Heyin

// One profile row: bold title at the left, its value (light grey unless told
// otherwise) and, when tappable, a forward arrow at the right, then a thin
// divider. `wholeRow` makes the whole row react; otherwise the value and the
// arrow do.
Item {
    id: row
    property string title
    property string value
    property color valueColor: "#999999"
    property bool arrow: false
    property bool wholeRow: false
    signal activated()

    width: parent ? parent.width : 0
    height: 56

    MouseArea {
        anchors.fill: parent
        enabled: row.wholeRow
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: row.activated()
    }
    Label {
        id: titleLabel
        textFormat: Text.PlainText
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        font.pixelSize: 15
        font.bold: true
        color: "#222222"
    }
    Row {
        id: trailing
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Label {
            objectName: "rowValue"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, row.width - titleLabel.width - 60)
            text: row.value
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 15
            color: row.valueColor
        }
        Icon {
            visible: row.arrow
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            size: 22
            color: "#BBBBBB"
        }
    }
    MouseArea {
        objectName: "rowAction"
        anchors.fill: trailing
        enabled: row.arrow && !row.wholeRow
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: row.activated()
    }
    Divider {
        anchors.bottom: parent.bottom
        width: parent.width
        color: "#E8E8E8"
    }
}
