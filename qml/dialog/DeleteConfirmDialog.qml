import QtQuick
import QtQuick.Window
import Heyin

// The delete confirmation: 50 from each screen edge.
// Closes with true ("确认"), false ("取消"), or nothing when dismissed.
Item {
    id: root
    required property RouteEntry route
    readonly property real dialogRadius: 8
    readonly property real screenWidth: Window.window ? Window.window.width : ScreenMetrics.screenWidth

    implicitWidth: Math.max(0, root.screenWidth - 100)
    implicitHeight: 130

    ConfirmBox {
        anchors.fill: parent
        message: "是否确定删除?"
        buttonRowHeight: 45
        confirmWeight: Font.Normal
        onCancelled: NavigatorProxy.pop(false)
        onConfirmed: NavigatorProxy.pop(true)
    }
}
