import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Heyin

// A finished download whose file is gone: "删除" closes with true (the row is
// then removed), "取消" with false.
Item {
    id: root
    required property RouteEntry route
    readonly property real dialogRadius: 8
    readonly property real screenWidth: Window.window ? Window.window.width : ScreenMetrics.screenWidth

    implicitWidth: Math.max(0, Math.min(360, root.screenWidth - 60))
    implicitHeight: 150

    Label {
        objectName: "title"
        anchors.top: parent.top
        anchors.topMargin: 18
        anchors.horizontalCenter: parent.horizontalCenter
        text: "提示"
        font.pixelSize: 17
        font.weight: Font.DemiBold
        color: "#222222"
    }

    ConfirmBox {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 40
        anchors.bottom: parent.bottom
        message: "文件不存在，可能已被删除"
        confirmText: S.deleteStr
        onCancelled: NavigatorProxy.pop(false)
        onConfirmed: NavigatorProxy.pop(true)
    }
}
