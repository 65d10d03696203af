import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Heyin

// The episode's "more" button and its popup: "分享" always, and the red
// removal entry where the list allows it. A choice pulses, runs the share
// itself (anchored at this button) and then tells the list through menuAction.
ToolButton {
    id: root
    required property var episode
    property bool showUnfavoriteOption: false
    property string unfavoriteLabel: ""
    property string iconName: "more_vert"
    property real iconSize: 20
    // The album the episode is listed under; "" for none.
    property string albumId: ""

    signal menuAction(int action)

    readonly property var entries: {
        const rows = [{ action: EpisodeMenuAction.Share, icon: "share", text: "分享", danger: false }]
        if (showUnfavoriteOption)
            rows.push({ action: EpisodeMenuAction.Delete, icon: "delete_outline",
                        text: unfavoriteLabel !== "" ? unfavoriteLabel : "取消收藏", danger: true })
        return rows
    }
    readonly property alias menu: popup

    function choose(action) {
        Haptics.lightImpact()
        if (action === EpisodeMenuAction.Share) {
            // Started, not awaited: the share service toasts its own failures.
            if (EpisodeKinds.isVideo(root.episode.episodeType))
                ShareService.shareVideoEpisodeAt(root.episode, root.albumId, root)
            else
                ShareService.shareEpisodeAt(root.episode, root.albumId, root)
        }
        root.menuAction(action)
    }

    objectName: "episodeMoreButton"
    padding: 8
    implicitWidth: iconSize + 16
    implicitHeight: iconSize + 16
    flat: true
    hoverEnabled: true
    ToolTip.visible: hovered
    ToolTip.text: "更多"
    ToolTip.delay: 500
    contentItem: Icon {
        name: root.iconName
        size: root.iconSize
        color: "#616161"
    }
    // Under the button; on a wide window its right edge on the button's, so
    // it stays over the column the button sits in.
    onClicked: popup.popup(root, PageLayout.isWide(Window.width) ? root.width - popup.width : 0, root.height)

    Menu {
        id: popup
        objectName: "episodeMenu"
        Material.elevation: 4
        topPadding: 8
        bottomPadding: 8
        background: Rectangle {
            implicitWidth: 160
            radius: 8
            color: "white"
            border.width: 1
            border.color: "#1F000000"
        }

        Instantiator {
            model: root.entries
            delegate: MenuItem {
                id: entry
                required property var modelData
                objectName: "episodeMenuEntry"
                text: modelData.text
                height: 36
                implicitHeight: 36
                leftPadding: 16
                rightPadding: 16
                contentItem: Row {
                    spacing: 8
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: entry.modelData.icon
                        size: 16
                        color: entry.modelData.danger ? MyTheme.lightTheme.error : "#424242"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.text
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        color: entry.modelData.danger ? MyTheme.lightTheme.error : "#212121"
                    }
                }
                onTriggered: root.choose(modelData.action)
            }
            onObjectAdded: (index, object) => popup.insertItem(index, object)
            onObjectRemoved: (index, object) => popup.removeItem(object)
        }
    }
}
