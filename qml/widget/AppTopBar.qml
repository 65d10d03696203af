import QtQuick
import QtQuick.Controls
import Heyin

// A flat white app bar: back chevron on the left, optional centred title,
// optional trailing items (put them in `actions`).
ToolBar {
    id: bar
    property string title
    property bool showBack: true
    property alias actions: trailing.data
    property var backAction: function() { NavigatorProxy.pop() }

    implicitHeight: 56
    background: Rectangle { color: "#FFFFFF" }

    IosBackButton {
        id: back
        visible: bar.showBack
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        backAction: bar.backAction
    }

    Label {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 2 * 56)
        text: bar.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 17
        font.bold: true
        color: "#000000"
    }

    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
    }
}
