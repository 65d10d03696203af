import QtQuick
import QtQuick.Controls
import Heyin

// The subscribe capsule of the player pages: "已订阅" filled, "+ 订阅"
// outlined, a spinner in place of the text while busy.
Rectangle {
    id: capsule
    objectName: "subscribeCapsule"
    property bool subscribed: false
    property bool busy: false
    property bool tapEnabled: true
    readonly property var theme: MyTheme.lightTheme
    signal tapped()

    width: 72
    height: 30
    radius: 15
    color: subscribed ? theme.primary : "#FFFFFF"
    border.width: subscribed ? 0 : 1
    border.color: theme.primary
    Accessible.role: Accessible.Button
    Accessible.name: capsuleText.text

    Label {
        id: capsuleText
        objectName: "subscribeText"
        textFormat: Text.PlainText
        visible: !capsule.busy
        anchors.centerIn: parent
        text: capsule.subscribed ? S.subscribedStr : S.addSubscription
        font.pixelSize: 13
        color: capsule.subscribed ? "#FFFFFF" : capsule.theme.primary
    }
    Item {
        visible: capsule.busy
        anchors.centerIn: parent
        width: 60
        height: 20
        StrokeSpinner {
            objectName: "subscribeSpinner"
            anchors.centerIn: parent
            width: 16
            height: 16
            strokeWidth: 2
            color: capsule.subscribed ? "#FFFFFF" : capsule.theme.primary
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: capsule.tapEnabled
        onClicked: capsule.tapped()
    }
}
