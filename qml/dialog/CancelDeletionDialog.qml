import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Heyin

// "取消删除请求": a reason and the password. Closes with {"password", "reason"}
// after "确认取消" with a password, with nothing after "返回". The two fields
// die with the dialog.
Rectangle {
    id: root
    required property RouteEntry route
    readonly property real screenWidth: Window.window ? Window.window.width : ScreenMetrics.screenWidth

    implicitWidth: Math.min(Math.max(0, screenWidth - 60), 420)
    implicitHeight: body.implicitHeight + actions.height + 24
    radius: 12
    color: "#FFFFFF"

    Column {
        id: body
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 12
        Label {
            text: "取消删除请求"
            font.pixelSize: 18
            font.bold: true
            color: "#111111"
        }
        Label {
            width: parent.width
            text: "您确定要取消账户删除请求吗？"
            wrapMode: Text.Wrap
            font.pixelSize: 15
            color: "#333333"
        }
        Label {
            text: "取消原因（选填）"
            font.pixelSize: 13
            color: "#666666"
        }
        TextArea {
            id: reason
            objectName: "cancelReasonField"
            width: parent.width
            height: Math.max(implicitHeight, 2 * font.pixelSize * 1.5 + topPadding + bottomPadding)
            wrapMode: TextEdit.Wrap
            leftPadding: 10
            rightPadding: 10
            font.pixelSize: 14
            background: Rectangle { radius: 6; border.width: 1; border.color: "#DDDDDD"; color: "#FFFFFF" }
        }
        Label {
            text: "密码确认"
            font.pixelSize: 13
            color: "#666666"
        }
        Rectangle {
            width: parent.width
            height: 44
            radius: 6
            border.width: 1
            border.color: "#DDDDDD"
            Icon {
                id: lock
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "lock_outline"
                size: 20
                color: "#888888"
            }
            PasswordField {
                id: password
                objectName: "cancelPasswordField"
                maximumLength: 32767
                anchors.left: lock.right
                anchors.leftMargin: 8
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 14
            }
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
            objectName: "backButton"
            flat: true
            text: "返回"
            onClicked: NavigatorProxy.pop()
        }
        Button {
            objectName: "confirmCancelButton"
            flat: true
            onClicked: {
                if (password.text.length === 0) {
                    AppUtils.showToast("请输入密码")
                    return
                }
                NavigatorProxy.pop({ "password": password.text, "reason": reason.text })
            }
            contentItem: Label {
                text: "确认取消"
                font.pixelSize: 15
                color: "#43A047"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
