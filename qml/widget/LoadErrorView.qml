import QtQuick
import QtQuick.Controls
import Heyin

// The error view of a page whose data failed to load: "加载失败，请重试" and
// "重试". Lists and details pages put it where their rows would be.
Column {
    id: root
    property string text: "加载失败，请重试"
    readonly property color primary: MyTheme.lightTheme.primary
    signal retry()

    objectName: "errorView"
    spacing: 12

    Label {
        objectName: "errorText"
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.text
        textFormat: Text.PlainText
        color: "#9E9E9E"
        font.pixelSize: 14
    }
    // Drawn by hand like the paged lists' retry: Material's raised button
    // draws its background through a layer effect that the software renderer
    // leaves out.
    Button {
        id: retryButton
        objectName: "retryButton"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "重试"
        leftPadding: 24
        rightPadding: 24
        topPadding: 8
        bottomPadding: 8
        contentItem: Label {
            text: retryButton.text
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 15
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            implicitWidth: 88
            implicitHeight: 36
            radius: 4
            color: retryButton.down ? Qt.darker(root.primary, 1.15) : root.primary
            border.color: Qt.darker(root.primary, 1.3)
            border.width: 1
        }
        onClicked: root.retry()
    }
}
