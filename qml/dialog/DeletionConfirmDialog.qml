import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Heyin

// "最后确认" before an account deletion is requested.
// Closes with true ("确认删除"), false ("取消"), or nothing when dismissed.
Rectangle {
    id: root
    required property RouteEntry route
    readonly property real screenWidth: Window.window ? Window.window.width : ScreenMetrics.screenWidth

    implicitWidth: Math.min(Math.max(0, screenWidth - 60), 400)
    implicitHeight: body.implicitHeight + actions.height + 24
    radius: 12
    color: "#FFFFFF"

    Column {
        id: body
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 10
        Label {
            text: "最后确认"
            font.pixelSize: 18
            font.bold: true
            color: "#111111"
        }
        Label {
            width: parent.width
            topPadding: 6
            text: "您即将提交账户删除请求。"
            wrapMode: Text.Wrap
            font.pixelSize: 15
            font.bold: true
            color: "#333333"
        }
        Repeater {
            model: ["• 账户将在90天后永久删除", "• 所有数据将无法恢复", "• 您可以在90天内取消请求"]
            delegate: Label {
                textFormat: Text.PlainText
                required property string modelData
                width: body.width
                text: modelData
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: "#555555"
            }
        }
        Label {
            width: parent.width
            topPadding: 6
            text: "确定要继续吗？"
            font.pixelSize: 15
            font.bold: true
            color: "#E53935"
        }
    }

    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        height: 48
        spacing: 4
        Button {
            objectName: "cancelButton"
            flat: true
            text: "取消"
            onClicked: NavigatorProxy.pop(false)
        }
        Button {
            objectName: "confirmButton"
            flat: true
            onClicked: NavigatorProxy.pop(true)
            contentItem: Label {
                text: "确认删除"
                font.pixelSize: 15
                color: "#E53935"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
