import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Heyin

// The support e-mail address, copied with a tap on its box.
Item {
    id: root
    required property RouteEntry route
    readonly property color primary: MyTheme.lightTheme.primary

    objectName: "EmailFeedbackDialog"
    implicitWidth: Math.min(360, (Window.window ? Window.window.width : 360) - 48)
    implicitHeight: column.implicitHeight + 40

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10

        Label {
            text: "邮件反馈"
            textFormat: Text.PlainText
            font.pixelSize: 18
            font.bold: true
            color: "#000000"
        }
        Label {
            Layout.fillWidth: true
            text: "您可以通过以下方式联系我们："
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15
            color: "#000000"
        }
        Label {
            text: "✉ 客服邮箱："
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: "#000000"
        }
        Rectangle {
            objectName: "emailBox"
            Layout.fillWidth: true
            implicitHeight: 40
            radius: 8
            color: "#F5F5F5"
            border.color: "#BDBDBD"
            Row {
                anchors.centerIn: parent
                spacing: 6
                Label {
                    objectName: "emailText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: LoginCheckUtils.supportEmail
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.underline: true
                    color: root.primary
                }
                Icon {
                    objectName: "copyIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    name: "content_copy"
                    size: 16
                    color: root.primary
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: LoginCheckUtils.copySupportEmail()
            }
        }
        Label {
            Layout.fillWidth: true
            text: "请将您的问题详细描述发送到上述邮箱，我们会尽快回复您。"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: "#757575"
        }
        Button {
            objectName: "okButton"
            Layout.alignment: Qt.AlignRight
            flat: true
            text: "知道了"
            Material.foreground: root.primary
            onClicked: NavigatorProxy.pop()
        }
    }
}
