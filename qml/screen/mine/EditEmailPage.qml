import QtQuick
import QtQuick.Controls
import Heyin

// "更换邮箱号码": a new address and the code mailed to it.
Page {
    id: root
    required property RouteEntry route
    // Opens ready for the new address (WindowKeys gives it the focus).
    readonly property Item typingField: emailField

    EditEmailViewModel { id: vm }

    background: Rectangle { color: "#FFFFFF" }
    header: AppTopBar { title: vm.title }

    Column {
        id: column
        anchors.top: parent.top
        width: Math.min(parent.width - 30, 600)
        x: (parent.width - width) / 2

        AccountLabelRow {
            label: S.emailStr
            labelWidth: 70
            TextField {
                id: emailField
                objectName: "emailField"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: "请输入新的邮箱号码"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                font.pixelSize: 15
                selectByMouse: true
                leftPadding: 0
                background: Item {}
                text: vm.email
                onTextEdited: vm.email = text
            }
        }

        AccountLabelRow {
            label: S.verificationCodeStr
            labelWidth: 70
            TextField {
                objectName: "codeField"
                anchors.left: parent.left
                anchors.right: codeButton.left
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: S.hintVerificationCodeStr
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

        Item { width: 1; height: 30 }

        AccountPillButton {
            objectName: "nextButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(root.width - 50, 480)
            label: S.nextStr
            onClicked: vm.submit()
        }
    }
}
