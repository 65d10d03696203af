import QtQuick
import Heyin

// The row's menu: none for articles, pictures and other files; the "more"
// button at 18 px for audio, video and unknown kinds.
Item {
    id: root
    required property var episode
    property bool showUnfavoriteOption: false
    property string unfavoriteLabel: ""
    property string albumId: ""

    signal menuAction(int action)

    readonly property bool hasMenu: episode !== undefined && episode !== null
                                    && EpisodeKinds.hasMenu(episode.episodeType)

    implicitWidth: loader.item ? loader.item.implicitWidth : 0
    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    Loader {
        id: loader
        active: root.hasMenu
        sourceComponent: EpisodeMoreMenuButton {
            episode: root.episode
            showUnfavoriteOption: root.showUnfavoriteOption
            unfavoriteLabel: root.unfavoriteLabel
            albumId: root.albumId
            iconName: "more_vert"
            iconSize: 18
            onMenuAction: action => root.menuAction(action)
        }
    }
}
