import QtQuick
import QtQuick.Controls
import Heyin

// A flat white app bar: back chevron on the left (only when there is
// something to go back to), optional centred title,
// optional trailing items (put them in `actions`).
ToolBar {
    id: bar
    property string title
    // Read when the bar is made: a page's place in the stack does not change
    // while it lives (a page opened over it makes a new bar).
    property bool showBack: NavigatorProxy.canPop()
    property alias actions: trailing.data
    property var backAction: function() { NavigatorProxy.pop() }

    implicitHeight: 56
    background: Rectangle { color: "#FFFFFF" }

    IosBackButton {
        id: back
        objectName: "topBarBack"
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

    // A trailing text ends the page margin short of the window's edge (the
    // tool button's own side padding of 6 makes up the rest); an icon's 48-px
    // button centres its icon about as far in.
    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: PageLayout.pageMargin - 6
        anchors.verticalCenter: parent.verticalCenter
    }
}
