import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// The contents of one collection, with its favourite star and share button.
Page {
    id: root
    required property RouteEntry route
    objectName: "ZipCollectionContentPage"
    background: Rectangle { color: "white" }

    ZipCollectionContentViewModel {
        id: vm
        route: root.route
    }

    readonly property string playingEpisodeId: {
        const item = AudioPlayerService.currentMediaItem
        return item && item.extras && item.extras.playingEpisodeId ? String(item.extras.playingEpisodeId) : ""
    }

    header: AppTopBar {
        title: vm.title
        actions: [
            Item {
                objectName: "favoriteButton"
                width: 48
                height: 48
                StrokeSpinner {
                    objectName: "favoriteSpinner"
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    strokeWidth: 2
                    color: MyTheme.lightTheme.primary
                    visible: vm.favoriteBusy
                }
                ToolButton {
                    objectName: "favoriteStar"
                    anchors.fill: parent
                    visible: !vm.favoriteBusy
                    contentItem: Item {
                        Icon {
                            anchors.centerIn: parent
                            name: vm.isFavorite ? "star" : "star_border"
                            size: 24
                            color: vm.isFavorite ? "#FFC107" : "#424242"
                        }
                    }
                    onClicked: vm.collectionProgram()
                }
            },
            ToolButton {
                id: shareButton
                objectName: "shareButton"
                width: 48
                height: 48
                contentItem: Item {
                    Icon {
                        anchors.centerIn: parent
                        asset: "images/support/ic_share_b.webp"
                        size: 24
                        color: "#424242"
                    }
                }
                onClicked: vm.share(shareButton)
            }
        ]
    }

    PagedListView {
        id: episodeList
        objectName: "episodeList"
        anchors.fill: parent
        paged: vm.episodes
        loadingText: "正在加载内容..."
        errorText: "加载失败，请重试"
        emptyIcon: "folder_open"
        emptyText: "暂无数据"
        delegate: EpisodeItemWidget {
            required property var record
            required property int recordIndex
            objectName: "episodeRow"
            x: ListView.view.columnX
            width: ListView.view.columnWidth
            episode: record
            style: EpisodeItemStyle.List
            showDivider: true
            showMoreMenu: true
            isCurrent: root.playingEpisodeId !== "" && root.playingEpisodeId === record.id
            onTapped: vm.tapEpisode(recordIndex)
        }
    }
}
