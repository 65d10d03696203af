import QtQuick
import QtQuick.Controls
import Heyin

// "登录": user name and password; closes with true after a sign-in.
Page {
    id: root
    required property RouteEntry route
    // Opens ready for the account name (WindowKeys gives it the focus).
    readonly property Item typingField: userNameField
    readonly property color primary: MyTheme.lightTheme.primary

    LoginViewModel { id: login }

    background: Rectangle {
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#E3EAFD" }
            GradientStop { position: 0.35; color: "#F5F7FE" }
            GradientStop { position: 1.0; color: "#FFFFFF" }
        }
    }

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
        anchors.fill: parent
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            // A phone-wide form, centred on a wide window.
            width: Math.min(parent.width - 50, 480)
            x: (parent.width - width) / 2

            Item {
                width: parent.width
                height: 150
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Label {
                        text: S.loginStr
                        font.pixelSize: 30
                        font.bold: true
                        color: "#111111"
                    }
                    Label {
                        text: S.welcomeTipsStr
                        font.pixelSize: 15
                        color: "#666666"
                    }
                }
            }

            Item {
                width: parent.width
                height: 60
                Icon {
                    id: userIcon
                    anchors.verticalCenter: parent.verticalCenter
                    asset: "images/login/ic_user_account.webp"
                    size: 24
                    color: "#666666"
                }
                TextField {
                    id: userNameField
                    objectName: "userNameField"
                    anchors.left: userIcon.right
                    anchors.leftMargin: 10
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    placeholderText: S.hintInputUserAccountStr
                    font.pixelSize: 15
                    selectByMouse: true
                    leftPadding: 0
                    background: Item {}
                    text: login.userName
                    onTextEdited: login.userName = text
                }
            }
            Divider { width: parent.width; color: "#E0E0E0" }

            Item {
                width: parent.width
                height: 60
                Icon {
                    id: passwordIcon
                    anchors.verticalCenter: parent.verticalCenter
                    asset: "images/login/ic_register_pwd.webp"
                    size: 24
                    color: "#666666"
                }
                PasswordField {
                    objectName: "passwordField"
                    anchors.left: passwordIcon.right
                    anchors.leftMargin: 10
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    placeholderText: S.hintInputPasswordStr
                    text: login.password
                    onTextEdited: login.password = text
                }
            }
            Divider { width: parent.width; color: "#E0E0E0" }

            Item {
                width: parent.width
                height: 60
                Label {
                    objectName: "findPassword"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: S.findPasswordStr
                    font.pixelSize: 14
                    color: "#999999"
                    TapHandler { onTapped: NavigatorProxy.pushNamed("/login/finderFirst") }
                }
            }

            Button {
                objectName: "loginButton"
                width: parent.width
                height: 50
                enabled: !login.busy
                onClicked: login.login()
                contentItem: Label {
                    text: S.loginStr
                    font.pixelSize: 17
                    font.bold: true
                    color: "#FFFFFF"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 25
                    color: root.primary
                    opacity: parent.enabled ? (parent.pressed ? 0.85 : 1) : 0.6
                }
            }

            Item { width: 1; height: 20 }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                Label {
                    text: S.noAccountStr
                    font.pixelSize: 14
                    color: "#999999"
                }
                Label {
                    objectName: "registerNow"
                    text: S.registerNowStr
                    font.pixelSize: 14
                    color: root.primary
                    TapHandler { onTapped: NavigatorProxy.pushNamed("/login/register") }
                }
            }
        }
    }
}
