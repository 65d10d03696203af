import QtQuick
import QtQuick.Controls
import Heyin

// "/web": the address opens in the system browser; this page shows briefly
// and closes itself.
Page {
    id: root
    required property RouteEntry route

    WebPageViewModel { id: web; route: root.route }

    background: Rectangle { color: "#FFFFFF" }
    header: AppTopBar {
        title: web.title
        actions: [
            ToolButton {
                id: shareButton
                objectName: "shareButton"
                contentItem: Icon { name: "share"; size: 22; color: "#333333" }
                onClicked: ShareService.shareWebLinkAt(shareButton, web.title, web.url)
            }
        ]
    }

    Column {
        anchors.centerIn: parent
        spacing: 12
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "open_in_new"
            size: 64
            color: "#999999"
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "正在打开浏览器..."
            font.pixelSize: 18
            color: "#999999"
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "此页面将在外部浏览器中打开"
            font.pixelSize: 14
            color: "#999999"
        }
    }
}
