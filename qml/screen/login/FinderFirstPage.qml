import QtQuick
import QtQuick.Controls
import Heyin

// "忘记密码", step 1: the user name, checked before the reset form opens.
Page {
    id: root
    required property RouteEntry route
    // Opens ready for the account name (WindowKeys gives it the focus).
    readonly property Item typingField: userNameField

    FinderFirstViewModel { id: vm }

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
            contentItem: Icon { name: "close"; size: 16; color: "#222222" }
            onClicked: NavigatorProxy.pop()
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: Math.max(height, column.implicitHeight + nextButton.height + 80)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        // A tap beside the field puts the keyboard away; the field lies above it.
        MouseArea {
            width: flick.width
            height: flick.contentHeight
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
                bottomPadding: 40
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

            AccountFieldRow {
                asset: "images/login/ic_user_account.webp"
                divider: false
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
                    text: vm.inputAccount
                    onTextEdited: vm.inputAccount = text
                }
            }
            Rectangle {
                objectName: "notRegisteredLine"
                visible: vm.notRegistered
                width: parent.width
                height: 1
                color: "#F95555"
            }
            Label {
                objectName: "notRegisteredText"
                visible: vm.notRegistered
                topPadding: 6
                bottomPadding: 6
                text: S.errUserAccountStr
                font.pixelSize: 13
                color: "#F95555"
            }
            Rectangle { width: parent.width; height: 1; color: "#E0E0E0" }
        }

        AccountPillButton {
            id: nextButton
            objectName: "nextButton"
            width: column.width
            x: column.x
            y: PageLayout.isWide(flick.width) ? column.y + column.height + 40 : flick.contentHeight - height - 40
            label: S.nextStr
            onClicked: vm.next()
        }
    }
}
