import QtQuick
import QtQuick.Controls
import Heyin

// "忘记密码", step 2: the account's address, a reset code and the new password.
Page {
    id: root
    required property RouteEntry route

    FindPwdViewModel { id: vm; route: root.route }

    background: AccountFormBackground {}

    header: ToolBar {
        background: Item {}
        implicitHeight: 56
        ToolButton {
            objectName: "closeButton"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            contentItem: Icon { name: "close"; size: 24; color: "#222222" }
            onClicked: NavigatorProxy.pop()
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        // A tap beside the fields takes the focus away, which puts the keyboard away.
        MouseArea {
            width: flick.width
            height: Math.max(flick.height, flick.contentHeight)
            // The page's background, not a control.
            property bool tabStop: false
            onClicked: AppUtils.closeKeyboard(flick)
        }

        Column {
            id: column
            width: Math.min(parent.width - 50, 480)
            x: (parent.width - width) / 2

            Item {
                width: parent.width
                height: 150
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Label {
                        text: S.findPasswordStr
                        font.pixelSize: 30
                        font.bold: true
                        color: "#111111"
                    }
                    Label {
                        text: S.findPasswordInputUserName
                        font.pixelSize: 15
                        color: "#666666"
                    }
                }
            }

            AccountFieldRow {
                asset: "images/login/ic_user_account.webp"
                Label {
                    objectName: "userNameText"
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    text: vm.userName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 15
                    font.bold: true
                    color: "#111111"
                }
            }

            AccountFieldRow {
                asset: "images/login/ic_register_email.webp"
                TextField {
                    objectName: "emailField"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    placeholderText: S.hintInputEmailAddress
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    font.pixelSize: 15
                    selectByMouse: true
                    leftPadding: 0
                    background: Item {}
                    text: vm.email
                    onTextEdited: vm.email = text
                }
            }

            AccountFieldRow {
                asset: "images/login/ic_register_verification.webp"
                TextField {
                    objectName: "codeField"
                    anchors.left: parent.left
                    anchors.right: codeButton.left
                    anchors.verticalCenter: parent.verticalCenter
                    placeholderText: S.hintVerificationCodeStr
                    inputMethodHints: Qt.ImhDigitsOnly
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

            AccountFieldRow {
                asset: "images/login/ic_register_pwd.webp"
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

            AccountFieldRow {
                asset: "images/login/ic_register_pwd.webp"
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

            Item { width: 1; height: 35 }

            AccountPillButton {
                objectName: "confirmButton"
                width: parent.width
                height: 50
                label: S.confirmStr
                enabled: !vm.busy
                onClicked: vm.submit()
            }
        }
    }
}
