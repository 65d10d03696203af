import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Heyin

// The "more" menu of one album: "分享", and the red "取消收藏" where the list
// allows removal. menuAction tells the list what was chosen, right after the
// built-in action started (the share is not waited for).
ToolButton {
    id: root
    property albumBean album
    property real iconSize: 20
    property color iconColor: MyTheme.lightTheme.onSurfaceVariant
    property bool showUnfavoriteOption: false
    readonly property alias menu: menu
    signal menuAction(int action)

    padding: 8
    implicitWidth: iconSize + 2 * padding
    implicitHeight: iconSize + 2 * padding
    flat: true
    focusPolicy: Qt.NoFocus
    contentItem: Icon {
        name: "more_vert"
        size: root.iconSize
        color: root.iconColor
    }
    ToolTip.visible: hovered
    ToolTip.text: "更多"
    ToolTip.delay: 600

    // Under the button; on a wide window its right edge on the button's, so
    // it stays over the column the button sits in.
    onClicked: menu.popup(root, PageLayout.isWide(Window.width) ? root.width - menu.width : 0, root.height)

    function choose(action) {
        if (action === AlbumMenuAction.Share)
            AlbumMenu.share(root.album, root)
        root.menuAction(action)
    }

    Menu {
        id: menu
        objectName: "albumMenu"
        Material.elevation: 4
        topPadding: 4
        bottomPadding: 4
        background: Rectangle {
            implicitWidth: 140
            radius: 8
            color: "#FFFFFF"
            border.color: "#1A000000"
            border.width: 0.5
        }

        Instantiator {
            model: root.showUnfavoriteOption ? [AlbumMenuAction.Share, AlbumMenuAction.Unfavorite]
                                             : [AlbumMenuAction.Share]
            delegate: MenuItem {
                id: entry
                required property int modelData
                readonly property bool removal: modelData === AlbumMenuAction.Unfavorite
                readonly property color tint: removal ? MyTheme.lightTheme.error : MyTheme.lightTheme.text
                objectName: removal ? "unfavoriteEntry" : "shareEntry"
                text: removal ? "取消收藏" : "分享"
                implicitHeight: 36
                leftPadding: 12
                rightPadding: 16
                contentItem: Row {
                    spacing: 8
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: entry.removal ? "delete_outline" : "share"
                        size: 16
                        color: entry.tint
                    }
                    Label {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.text
                        font.pixelSize: 14
                        color: entry.tint
                    }
                }
                onTriggered: root.choose(modelData)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
