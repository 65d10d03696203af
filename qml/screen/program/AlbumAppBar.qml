import QtQuick
import QtQuick.Controls
import Heyin

// The floating bar of the album page: back, attachments, favourite, share;
// its white background follows the view model's bar alpha.
Rectangle {
    id: root
    required property RecColDetailsViewModel vm
    readonly property color primary: MyTheme.lightTheme.primary
    readonly property var attachments: vm.attachmentRows

    height: 48
    color: Qt.rgba(1, 1, 1, vm.barAlpha / 255)

    IosBackButton {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        ToolButton {
            id: attachmentButton
            objectName: "attachmentButton"
            visible: root.vm.hasAlbum && root.attachments.length > 0
            width: 48
            height: 48
            ToolTip.visible: hovered && root.attachments.length > 1
            ToolTip.text: "相关资料"
            contentItem: Icon {
                name: root.attachments.length > 1 ? "folder_open" : "description"
                size: 24
                color: "#000000"
            }
            onClicked: {
                if (root.attachments.length === 1)
                    root.vm.openAttachment(0)
                else
                    attachmentMenu.popup(attachmentButton, 0, attachmentButton.height)
            }
            Menu {
                id: attachmentMenu
                objectName: "attachmentMenu"
                Instantiator {
                    model: root.attachments
                    onObjectAdded: (index, object) => attachmentMenu.insertItem(index, object)
                    onObjectRemoved: (index, object) => attachmentMenu.removeItem(object)
                    delegate: MenuItem {
                        required property var modelData
                        required property int index
                        height: 48
                        text: modelData.name
                        contentItem: Row {
                            spacing: 10
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: modelData.icon
                                size: 22
                                color: root.primary
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                Label { text: modelData.name; textFormat: Text.PlainText; font.pixelSize: 14; elide: Text.ElideRight; width: 200 }
                                Label {
                                    visible: modelData.description !== ""
                                    text: modelData.description
                                    textFormat: Text.PlainText
                                    font.pixelSize: 11
                                    color: "#999999"
                                    elide: Text.ElideRight
                                    width: 200
                                }
                            }
                        }
                        onTriggered: root.vm.openAttachment(index)
                    }
                }
            }
        }

        Item {
            width: 48
            height: 48
            StrokeSpinner {
                anchors.centerIn: parent
                width: 20
                height: 20
                strokeWidth: 2
                visible: root.vm.favouriteBusy
                running: visible
                color: root.primary
            }
            ToolButton {
                objectName: "favouriteButton"
                anchors.fill: parent
                visible: !root.vm.favouriteBusy
                contentItem: Icon {
                    name: root.vm.favourite ? "star" : "star_border"
                    size: 24
                    color: root.vm.favourite ? root.primary : "#000000"
                }
                onClicked: root.vm.toggleFavourite()
            }
        }

        ToolButton {
            id: shareButton
            objectName: "shareButton"
            width: 48
            height: 48
            contentItem: Icon { asset: "images/support/ic_share_b.webp"; size: 24; color: "#000000" }
            onClicked: root.vm.shareAlbum(shareButton)
        }
    }
}
