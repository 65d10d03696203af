import QtQuick
import QtQuick.Controls
import Heyin

// "修改密码": a code sent to the stored address and the new password.
Page {
    id: root
    required property RouteEntry route

    EditPwdViewModel { id: vm }

    background: Rectangle { color: "#FFFFFF" }
    header: AppTopBar { title: S.editPwdStr }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: Math.min(parent.width - 30, 600)
            x: (parent.width - width) / 2

            AccountLabelRow {
                label: S.userEmailStr
                Label {
                    objectName: "emailText"
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    text: vm.email
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 15
                    color: "#111111"
                }
            }

            AccountLabelRow {
                label: S.verificationCodeStr
                TextField {
                    objectName: "codeField"
                    anchors.left: parent.left
                    anchors.right: codeButton.left
                    anchors.verticalCenter: parent.verticalCenter
                    placeholderText: S.hintVerificationCodeStr
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    font.pixelSize: 15
                    selectByMouse: true
                    leftPadding: 0
                    background: Item {}
                    text: vm.code
                    onTextEdited: vm.code = text
                }
                CodeButton {
                    id: codeButton
                    objectName: "codeButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    label: vm.countdown.label
                    onClicked: vm.tapCodeButton()
                }
            }

            AccountLabelRow {
                label: S.newPwdStr
                PasswordField {
                    objectName: "passwordField"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    placeholderText: S.hintNewPwdStr
                    showToggle: true
                    hidden: vm.newPasswordHidden
                    onToggleRequested: vm.changeNewPasswordHideValue()
                    text: vm.password
                    onTextEdited: vm.password = text
                }
            }

            AccountLabelRow {
                label: S.confirmPwdStr
                PasswordField {
                    objectName: "confirmPasswordField"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    placeholderText: S.hintNewPwdStr
                    showToggle: true
                    hidden: vm.confirmPasswordHidden
                    onToggleRequested: vm.changeConfirmPasswordHideValue()
                    text: vm.confirmPassword
                    onTextEdited: vm.confirmPassword = text
                }
            }

            Label {
                topPadding: 10
                text: S.editPwdTips
                font.pixelSize: 12
                color: "#999999"
            }

            Item { width: 1; height: 50 }

            AccountPillButton {
                objectName: "confirmButton"
                width: parent.width
                height: 48
                label: S.confirmStr
                enabled: !vm.busy
                onClicked: vm.submit()
            }
        }
    }
}
