import QtQuick
import Heyin

// The end of an episode row: the caller's own menu button when it gave one,
// else the episode menu when asked for and there is an episode to act on.
// The compact layout shows both when both are there (alongside: true).
Row {
    id: root
    required property Item row
    property bool alongside: false
    readonly property bool ownMenu: row.showMoreMenu && row.values.hasEpisode
                                    && (alongside || !row.menuButton)

    EpisodeMoreMenuIcon {
        id: menuIcon
        visible: root.ownMenu && hasMenu
        anchors.verticalCenter: parent.verticalCenter
        episode: root.ownMenu ? root.row.values.resolvedEpisode : undefined
        albumId: root.row.values.albumId
        showUnfavoriteOption: root.row.showUnfavoriteOption
        unfavoriteLabel: root.row.unfavoriteLabel
        onMenuAction: action => root.row.menuAction(action)
    }
    Item {
        id: slot
        visible: root.row.menuButton !== null
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: root.row.menuButton ? root.row.menuButton.implicitWidth : 0
        implicitHeight: root.row.menuButton ? root.row.menuButton.implicitHeight : 0
        width: implicitWidth
        height: implicitHeight
    }

    // A caller's button is placed here, not copied: it keeps its own handlers.
    function adopt() {
        if (row.menuButton)
            row.menuButton.parent = slot
    }
    Component.onCompleted: adopt()
    Connections {
        target: root.row
        function onMenuButtonChanged() { root.adopt() }
    }
}
