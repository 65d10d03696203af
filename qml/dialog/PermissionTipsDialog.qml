import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Heyin

// Explains the camera permission before it is asked. "下一步" closes with
// {"cameraBackData": true}; "返回" and a dismissal close with nothing.
Item {
    id: root
    required property RouteEntry route
    readonly property real dialogRadius: 8
    readonly property real screenWidth: Window.window ? Window.window.width : ScreenMetrics.screenWidth

    implicitWidth: Math.max(0, Math.min(400, root.screenWidth - 60))
    implicitHeight: column.implicitHeight + 45 + 1

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        padding: 20
        spacing: 12

        Label {
            objectName: "title"
            width: column.width - 2 * column.padding
            text: S.appName + S.requestStr + AppUtils.permissionTypeStr()
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: "#222222"
        }
        Label {
            objectName: "body"
            width: column.width - 2 * column.padding
            text: AppUtils.permissionTipsContentStr()
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: "#666666"
        }
    }

    ConfirmBox {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 46
        cancelText: "返回"
        confirmText: "下一步"
        onCancelled: NavigatorProxy.pop()
        onConfirmed: NavigatorProxy.pop({"cameraBackData": true})
    }
}
