import QtQuick
import QtQuick.Controls
import Heyin

// One programme: blurred banner, info card, the "单集" and "合集" tabs with
// more rows on reaching the end, under an app bar that fades in as the page
// scrolls; the mini player bar sits below.
Page {
    id: root
    required property RouteEntry route

    readonly property bool landscape: width > height
    readonly property bool shortWindow: landscape && height < 600
    readonly property bool wide: width > 600
    property bool descriptionExpanded: false
    readonly property ListView shownList: viewModel.isProgram ? episodeView : albumView

    background: Rectangle { color: "white" }

    ProgramDetailsViewModel {
        id: viewModel
        route: root.route
    }

    function followScroll() {
        viewModel.changeBarBackground(shownList.contentY - shownList.originY)
    }
    onShownListChanged: followScroll()

    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: botPlay.top

        ProgramTabList {
            id: episodeView
            objectName: "program_details_episodes"
            anchors.fill: parent
            visible: viewModel.isProgram
            vm: viewModel
            program: true
            // Without the programme the page is in error: its error view, not rows.
            model: viewModel.programmeFailed ? null : viewModel.episodes
            landscape: root.landscape
            shortWindow: root.shortWindow
            wide: root.wide
            expanded: root.descriptionExpanded
            onToggleDescription: root.descriptionExpanded = !root.descriptionExpanded
            onContentYChanged: if (visible) root.followScroll()
            onOriginYChanged: if (visible) root.followScroll()
            delegate: Item {
                id: episodeItem
                required property var record
                required property int recordIndex
                required property bool isLast
                x: episodeView.columnX
                width: episodeView.columnWidth
                height: episodeRow.height
                EpisodeItemWidget {
                    id: episodeRow
                    objectName: "episodeRow"
                    width: parent.width
                    height: implicitHeight
                    episode: episodeItem.record
                    style: EpisodeItemStyle.Compact
                    showMoreMenu: true
                    showDivider: true
                    isLast: episodeItem.isLast
                    isCurrent: viewModel.currentEpisodeId !== "" && viewModel.currentEpisodeId === episodeItem.record.id
                    contentInsets: ({ left: 15, top: 10, right: 8, bottom: 10 })
                    onTapped: viewModel.tapEpisode(episodeItem.recordIndex)
                }
            }
        }

        ProgramTabList {
            id: albumView
            objectName: "program_details_albums"
            anchors.fill: parent
            visible: !viewModel.isProgram
            vm: viewModel
            program: false
            model: viewModel.programmeFailed ? null : viewModel.albums
            landscape: root.landscape
            shortWindow: root.shortWindow
            wide: root.wide
            expanded: root.descriptionExpanded
            onToggleDescription: root.descriptionExpanded = !root.descriptionExpanded
            onContentYChanged: if (visible) root.followScroll()
            onOriginYChanged: if (visible) root.followScroll()
            delegate: Item {
                id: albumItem
                required property var record
                required property bool isLast
                x: albumView.columnX
                width: albumView.columnWidth
                height: albumRow.implicitHeight
                AlbumItemWidget {
                    id: albumRow
                    objectName: "albumRow"
                    width: parent.width
                    album: albumItem.record
                    style: AlbumItemStyle.List
                    showMenu: true
                    isLast: albumItem.isLast
                }
            }
        }
    }

    ProgramAppBar {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        vm: viewModel
    }

    BotPlayWidget {
        id: botPlay
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
