import QtQuick
import QtQuick.Controls
import Heyin

// "编辑资料": avatar, user name, ID, gender, age, e-mail and the password page.
Page {
    id: root
    required property RouteEntry route

    EditProfileViewModel { id: profile }

    background: Rectangle { color: "#FFFFFF" }
    header: AppTopBar { title: S.editProfileStr }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            y: 20
            width: Math.min(parent.width - 30, 640)
            anchors.horizontalCenter: parent.horizontalCenter

            Item {
                width: parent.width
                height: 130

                Item {
                    id: avatar
                    objectName: "avatarButton"
                    anchors.centerIn: parent
                    width: 90
                    height: 90

                    NormalImage {
                        objectName: "avatarImage"
                        anchors.fill: parent
                        url: profile.avatarUrl
                        radius: 45
                    }
                    Rectangle {
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        width: 28
                        height: 28
                        radius: 14
                        color: MyTheme.lightTheme.primary
                        border.color: "#FFFFFF"
                        border.width: 2
                        Icon {
                            anchors.centerIn: parent
                            name: "photo_camera"
                            size: 16
                            color: "#FFFFFF"
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: profile.showPicSelectorDialog()
                    }
                }
            }

            EditProfileRow {
                objectName: "userNameRow"
                title: S.userNicknameStr
                value: profile.userName
                valueColor: "#222222"
            }
            EditProfileRow {
                objectName: "userIdRow"
                title: "ID"
                value: profile.userId
            }
            EditProfileRow {
                objectName: "genderRow"
                title: S.userGenderStr
                value: profile.genderLabel
                arrow: true
                wholeRow: true
                onActivated: profile.showGenderPickerDialog()
            }
            EditProfileRow {
                objectName: "ageRow"
                title: S.userAgeStr
                value: profile.ageLabel
                arrow: true
                wholeRow: true
                onActivated: profile.showAgePickerDialog()
            }
            EditProfileRow {
                objectName: "emailRow"
                title: S.userEmailStr
                value: profile.email
                arrow: true
                onActivated: profile.openEditEmail()
            }
            EditProfileRow {
                objectName: "passwordRow"
                title: S.editPwdStr
                value: S.goEditPwdStr
                valueColor: MyTheme.lightTheme.primary
                arrow: true
                onActivated: profile.openEditPassword()
            }
        }
    }
}
