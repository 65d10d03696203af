import QtQuick
import QtQuick.Controls
import Heyin

// The subscribe chip of the programme card: loading, busy, subscribed, not,
// or unknown (its ask failed: a tap asks again).
Rectangle {
    id: root
    required property ProgramDetailsViewModel vm
    readonly property color primary: MyTheme.lightTheme.primary
    readonly property bool stateLoading: vm.subscribeStateLoading
    readonly property bool busy: vm.subscribeBusy
    readonly property bool unknown: vm.subscribeStateFailed && !stateLoading
    readonly property bool subscribed: vm.subscribed && !unknown
    readonly property bool greyLook: stateLoading || subscribed || unknown

    objectName: "subscribeChip"
    implicitWidth: row.implicitWidth + 20
    implicitHeight: 28
    radius: 14
    color: greyLook ? "#F5F5F5" : primary
    border.width: subscribed && !stateLoading ? 1 : 0
    border.color: "#BDBDBD"

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        StrokeSpinner {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            strokeWidth: 2
            visible: root.stateLoading || root.busy
            running: visible
            color: root.greyLook ? "#9E9E9E" : "white"
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.stateLoading && !root.busy
            name: root.unknown ? "refresh" : root.subscribed ? "check_circle" : "add_circle"
            size: 16
            color: root.subscribed || root.unknown ? "#9E9E9E" : "white"
        }
        Label {
            objectName: "subscribeText"
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: root.stateLoading ? "加载中" : root.unknown ? "重试" : (root.subscribed ? S.subscribedStr : S.homeSubscription)
            font.pixelSize: 13
            color: root.greyLook ? "#757575" : "white"
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: !root.stateLoading && !root.busy
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.vm.tapSubscribe()
    }
}
