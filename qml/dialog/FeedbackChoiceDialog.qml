import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Heyin

// The sign-in gate's choice for feedback while signed out. Closes with
// "email" or "login"; LoginCheckUtils acts on it.
Item {
    id: root
    required property RouteEntry route
    readonly property color primary: MyTheme.lightTheme.primary

    objectName: "FeedbackChoiceDialog"
    implicitWidth: Math.min(360, (Window.window ? Window.window.width : 360) - 48)
    implicitHeight: column.implicitHeight + 40

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10

        Label {
            text: "反馈方式选择"
            textFormat: Text.PlainText
            font.pixelSize: 18
            font.bold: true
            color: "#000000"
        }
        Label {
            Layout.fillWidth: true
            text: "您当前未登录，请选择反馈方式："
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15
            color: "#000000"
        }
        Label {
            Layout.fillWidth: true
            text: "• 登录后反馈：可以获得更好的反馈体验和跟踪"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: "#757575"
        }
        Label {
            Layout.fillWidth: true
            text: "• 邮件反馈：直接发送邮件到客服邮箱"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: "#757575"
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                objectName: "emailChoice"
                flat: true
                text: "邮件反馈"
                Material.foreground: root.primary
                onClicked: NavigatorProxy.pop("email")
            }
            Button {
                objectName: "loginChoice"
                flat: true
                text: "去登录"
                Material.foreground: root.primary
                onClicked: NavigatorProxy.pop("login")
            }
        }
    }
}
