import QtQuick
import QtQuick.Controls
import Heyin

// "立即注册": user name, e-mail code and password after accepting the agreements.
Page {
    id: root
    required property RouteEntry route
    // Opens ready for the account name (WindowKeys gives it the focus).
    readonly property Item typingField: userNameField
    readonly property color primary: MyTheme.lightTheme.primary

    RegisterViewModel { id: vm }

    background: AccountFormBackground {}

    header: ToolBar {
        background: Item {}
        implicitHeight: 56
        ToolButton {
            objectName: "closeButton"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 48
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

        // A tap beside the fields puts the keyboard away; the fields lie above it.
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

            Column {
                width: parent.width
                topPadding: 10
                bottomPadding: 30
                spacing: 10
                Label {
                    text: S.registerNowStr
                    font.pixelSize: 30
                    font.bold: true
                    color: "#111111"
                }
                Label {
                    text: S.registerTipsStr
                    font.pixelSize: 15
                    color: "#666666"
                }
            }

            AccountFieldRow {
                asset: "images/login/ic_user_account.webp"
                TextField {
                    id: userNameField
                    objectName: "userNameField"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    placeholderText: S.hintInputUserAccountStr
                    font.pixelSize: 15
                    selectByMouse: true
                    leftPadding: 0
                    background: Item {}
                    text: vm.userName
                    onTextEdited: vm.userName = text
                }
            }
            Label {
                width: parent.width
                topPadding: 8
                bottomPadding: 4
                text: S.registerAccountTipsStr
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: "#777777"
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

            AccountFieldRow {
                asset: "images/login/ic_register_pwd.webp"
                PasswordField {
                    objectName: "passwordField"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    placeholderText: S.editPwdTips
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
                    placeholderText: S.editPwdTips
                    showToggle: true
                    hidden: vm.confirmPasswordHidden
                    onToggleRequested: vm.changeConfirmPasswordHideValue()
                    text: vm.confirmPassword
                    onTextEdited: vm.confirmPassword = text
                }
            }

            Item { width: 1; height: 40 }

            AccountPillButton {
                objectName: "registerButton"
                width: parent.width
                label: S.registerStr
                enabled: !vm.busy
                onClicked: vm.submit()
            }

            Item { width: 1; height: 24 }

            Row {
                objectName: "agreementRow"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 4
                Icon {
                    objectName: "acceptTick"
                    anchors.verticalCenter: parent.verticalCenter
                    asset: vm.accepted ? "images/login/ic_round_check_s.webp" : "images/login/ic_round_check_n.webp"
                    size: 18
                    color: vm.accepted ? root.primary : "#999999"
                    TapHandler { onTapped: vm.changeAcceptValue() }
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: S.readAcceptStr
                    font.pixelSize: 12
                    color: "#999999"
                }
                Label {
                    objectName: "userAgreementLink"
                    anchors.verticalCenter: parent.verticalCenter
                    text: S.userAgreementStr
                    font.pixelSize: 12
                    color: root.primary
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    TapHandler { onTapped: vm.openUserAgreement() }
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: S.andStr
                    font.pixelSize: 12
                    color: "#999999"
                }
                Label {
                    objectName: "privacyPolicyLink"
                    anchors.verticalCenter: parent.verticalCenter
                    text: S.privacyPolicyStr
                    font.pixelSize: 12
                    color: root.primary
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    TapHandler { onTapped: vm.openPrivacyPolicy() }
                }
            }
        }
    }
}
