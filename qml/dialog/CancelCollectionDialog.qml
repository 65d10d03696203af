import QtQuick
import QtQuick.Window
import Heyin

// The unfavourite confirmation: four fifths of the screen wide.
// Closes with true ("确认"), false ("取消"), or nothing when dismissed.
Item {
    id: root
    required property RouteEntry route
    readonly property real dialogRadius: 8
    readonly property real screenWidth: Window.window ? Window.window.width : ScreenMetrics.screenWidth

    implicitWidth: root.screenWidth * 0.8
    implicitHeight: 130

    ConfirmBox {
        anchors.fill: parent
        message: S.cancelCollectTipsStr
        buttonRowHeight: 45
        confirmWeight: Font.Normal
        onCancelled: NavigatorProxy.pop(false)
        onConfirmed: NavigatorProxy.pop(true)
    }
}
