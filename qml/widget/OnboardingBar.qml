import QtQuick
import QtQuick.Controls
import Heyin

// The onboarding pages' bar: a back arrow that closes the page and "跳过".
ToolBar {
    id: bar
    signal skipRequested()
    background: Item {}
    implicitHeight: 48
    IosBackButton {
        objectName: "backButton"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
    }
    AbstractButton {
        objectName: "skipButton"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        height: 40
        onClicked: bar.skipRequested()
        contentItem: Label {
            text: S.skipStr
            font.pixelSize: 15
            color: "#999999"
            verticalAlignment: Text.AlignVCenter
        }
    }
}
