import QtQuick
import QtQuick.Window
import Heyin

// The clearing confirmation, with its stepped width.
// Closes with true ("确认"), false ("取消"), or nothing when dismissed.
Item {
    id: root
    required property RouteEntry route
    readonly property real dialogRadius: 8
    readonly property real screenWidth: Window.window ? Window.window.width : ScreenMetrics.screenWidth

    implicitWidth: ConfirmDialogs.cleanTipsWidth(root.screenWidth)
    implicitHeight: 140

    ConfirmBox {
        anchors.fill: parent
        message: S.cleanTipsContentStr
        buttonRowHeight: 52
        confirmWeight: Font.DemiBold
        onCancelled: NavigatorProxy.pop(false)
        onConfirmed: NavigatorProxy.pop(true)
    }
}
