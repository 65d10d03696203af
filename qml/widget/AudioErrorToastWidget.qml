import QtQuick
import QtQuick.Controls
import Heyin

// The audio player's loading-error banner: a dark translucent capsule with the
// error's "title: message" (two lines at most), retry and close.
Rectangle {
    id: root
    objectName: "audioErrorToast"
    // {title, message}
    property var error: ({title: "", message: ""})
    signal retry()
    signal close()

    readonly property string text: (error && error.title !== undefined ? error.title : "") + ": "
                                   + (error && error.message !== undefined ? error.message : "")

    implicitHeight: Math.max(56, label.implicitHeight + 20)
    radius: 12
    color: Qt.rgba(0.13, 0.13, 0.13, 0.9)

    Icon {
        id: errorIcon
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        name: "error"
        size: 22
        color: "#F44336"
    }

    Label {
        id: label
        objectName: "errorText"
        anchors.left: errorIcon.right
        anchors.leftMargin: 10
        anchors.right: retryButton.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: "white"
        font.pixelSize: 14
    }

    RoundButton {
        id: retryButton
        objectName: "retryButton"
        anchors.right: closeButton.left
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        flat: true
        Accessible.name: "重试"
        contentItem: Icon { name: "refresh"; size: 22; color: "white" }
        onClicked: root.retry()
    }

    RoundButton {
        id: closeButton
        objectName: "closeButton"
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        flat: true
        Accessible.name: "关闭"
        contentItem: Icon { name: "close"; size: 22; color: Qt.rgba(1, 1, 1, 0.7) }
        onClicked: root.close()
    }
}
