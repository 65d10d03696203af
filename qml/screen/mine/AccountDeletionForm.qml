import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Heyin

// The deletion request form: warnings, the reason, the password and the terms.
Column {
    id: form
    required property AccountDeletionViewModel vm
    spacing: 16

    Rectangle {
        width: parent.width
        implicitHeight: warning.implicitHeight + 40
        radius: 10
        color: "#FFEBEE"
        border.width: 1
        border.color: "#FFCDD2"
        Column {
            id: warning
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 8
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "warning"
                size: 40
                color: "#E53935"
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "永久删除账户"
                font.pixelSize: 18
                font.bold: true
                color: "#E53935"
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "账户删除后无法恢复，请谨慎操作！"
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: "#C62828"
            }
        }
    }

    AccountDeletionBox {
        tint: "#333333"
        heading: "删除账户将清除以下数据："
        border.color: "#E0E0E0"
        color: "#F2F3F5"
        Label {
            width: parent.width
            text: "账户删除后，您的个人信息、订阅内容、播放记录、收藏内容等所有账户相关数据将被永久清除且无法恢复。"
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: "#555555"
        }
    }

    AccountDeletionBox {
        objectName: "warningsBox"
        visible: form.vm.warnings.length > 0
        icon: "info"
        tint: "#FB8C00"
        heading: "重要提示"
        Repeater {
            model: form.vm.warnings
            delegate: Label {
                required property string modelData
                objectName: "warningLine"
                width: parent ? parent.width : 0
                text: "• " + modelData
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: "#6D4C00"
            }
        }
    }

    Column {
        width: parent.width
        spacing: 8
        Label {
            text: "删除原因（选填）"
            font.pixelSize: 14
            font.bold: true
            color: "#333333"
        }
        TextArea {
            id: reasonField
            objectName: "reasonField"
            width: parent.width
            height: 3 * 21 + topPadding + bottomPadding
            placeholderText: "请告诉我们您删除账户的原因，帮助我们改进服务"
            wrapMode: TextEdit.Wrap
            leftPadding: 12
            rightPadding: 12
            font.pixelSize: 14
            background: Rectangle { radius: 8; border.width: 1; border.color: "#DDDDDD"; color: "#FFFFFF" }
        }
    }

    Column {
        width: parent.width
        spacing: 6
        Label {
            text: "密码确认"
            font.pixelSize: 14
            font.bold: true
            color: "#333333"
        }
        Label {
            text: "输入您登录时使用的密码"
            font.pixelSize: 12
            color: "#999999"
        }
        Rectangle {
            width: parent.width
            height: 48
            radius: 8
            border.width: 1
            border.color: "#DDDDDD"
            Icon {
                id: lock
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "lock_outline"
                size: 20
                color: "#888888"
            }
            PasswordField {
                id: password
                objectName: "passwordField"
                maximumLength: 32767
                anchors.left: lock.right
                anchors.leftMargin: 8
                anchors.right: passwordCheck.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: "请输入您的登录密码以确认删除"
                font.pixelSize: 14
            }
            Icon {
                id: passwordCheck
                objectName: "passwordCheck"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                visible: password.text.length > 0
                name: "check_circle"
                size: 20
                color: "#43A047"
            }
        }
    }

    Row {
        width: parent.width
        spacing: 4
        CheckBox {
            id: terms
            objectName: "termsBox"
            anchors.verticalCenter: parent.verticalCenter
            checked: form.vm.acceptTerms
            onToggled: form.vm.acceptTerms = checked
            Material.accent: "#E53935"
        }
        Label {
            width: parent.width - terms.width - 4
            anchors.verticalCenter: parent.verticalCenter
            text: "我已了解账户删除后将无法恢复，并同意删除条款"
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: "#E53935"
            TapHandler { onTapped: form.vm.acceptTerms = !terms.checked }
        }
    }

    AccountPillButton {
        objectName: "submitButton"
        width: parent.width
        height: 48
        fill: "#E53935"
        label: "确认删除账户"
        enabled: form.vm.acceptTerms && password.text.length > 0
        onClicked: form.vm.confirmDeletion(password.text, reasonField.text)
    }

    AccountDeletionBox {
        tint: "#1E88E5"
        Row {
            width: parent.width
            spacing: 8
            Icon {
                id: infoIcon
                name: "info"
                size: 20
                color: "#1E88E5"
            }
            Column {
                width: parent.width - infoIcon.width - 8
                spacing: 4
                Label {
                    width: parent.width
                    text: "提交删除请求后，您的账户将在90天后被永久删除。"
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: "#1565C0"
                }
                Label {
                    width: parent.width
                    text: "在此期间，您可以随时返回此页面取消删除请求。"
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: "#1565C0"
                }
            }
        }
    }
}
