import QtQuick
import QtQuick.Controls
import Heyin

// One album: header, "播放全部" and the order toggle, the continue-listening
// card and the episodes (30 a page, more on reaching the end), under an app
// bar that fades in as the page scrolls; the mini player bar sits below.
Page {
    id: root
    required property RouteEntry route

    readonly property bool landscape: width > height
    readonly property bool shortWindow: landscape && height < 600
    readonly property real coverSize: !landscape ? 120 : (shortWindow ? 80 : 100)
    readonly property real gap: !landscape ? 16 : (shortWindow ? 8 : 12)
    readonly property color primary: MyTheme.lightTheme.primary

    background: Rectangle { color: "white" }

    RecColDetailsViewModel {
        id: viewModel
        route: root.route
        shown: root.visible
    }

    ListView {
        id: episodeView
        objectName: "episodeList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: botPlay.top
        model: viewModel.episodes
        ScrollBar.vertical: ScrollBar { objectName: "scrollBar" }
        boundsBehavior: Flickable.DragOverBounds
        boundsMovement: Flickable.FollowBoundsBehavior
        onContentYChanged: viewModel.changeBarBackground(contentY - originY)
        // The rows, header and footer share one readable column in the middle.
        readonly property real columnWidth: PageLayout.contentWidth(width)
        readonly property real columnX: PageLayout.contentX(width)

        header: Column {
            x: episodeView.columnX
            width: episodeView.columnWidth
            AlbumHeader {
                width: parent.width
                vm: viewModel
                coverSize: root.coverSize
                gap: root.gap
                landscape: root.landscape
                shortWindow: root.shortWindow
            }
            AlbumControlBar {
                width: parent.width
                vm: viewModel
                barHeight: !root.landscape ? 60 : (root.shortWindow ? 40 : 50)
                toggleSize: !root.landscape ? 48 : (root.shortWindow ? 32 : 40)
            }
            AlbumHistoryCard {
                width: parent.width
                vm: viewModel
            }
            // The list area while there are no rows.
            Item {
                objectName: "listPlaceholder"
                width: parent.width
                height: episodeView.count === 0 ? 200 : 0
                visible: episodeView.count === 0
                StrokeSpinner {
                    objectName: "listSpinner"
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    visible: !viewModel.loadFailed && (viewModel.firstPageLoading || !viewModel.hasAlbum)
                    running: visible
                    color: root.primary
                }
                Label {
                    objectName: "noContentText"
                    anchors.centerIn: parent
                    visible: !viewModel.firstPageLoading && viewModel.hasAlbum && !viewModel.loadFailed
                    text: "暂无内容"
                    color: "#9E9E9E"
                    font.pixelSize: 14
                }
                LoadErrorView {
                    anchors.centerIn: parent
                    visible: viewModel.loadFailed
                    onRetry: viewModel.reload()
                }
            }
        }

        delegate: Item {
            id: rowItem
            required property var record
            required property int recordIndex
            required property bool isLast
            x: episodeView.columnX
            width: episodeView.columnWidth
            height: row.height
            EpisodeItemWidget {
                id: row
                width: parent.width
                height: implicitHeight
                episode: rowItem.record
                style: EpisodeItemStyle.List
                showMoreMenu: true
                isCurrent: viewModel.currentEpisodeId !== "" && viewModel.currentEpisodeId === rowItem.record.id
                contentInsets: ({ left: 15, top: 8, right: 8, bottom: 8 })
                onTapped: viewModel.tapEpisode(rowItem.recordIndex)
            }
            Divider {
                objectName: "rowDivider"
                x: 45
                width: parent.width - 45
                anchors.bottom: parent.bottom
                color: "#E8E8E8"
                visible: !rowItem.isLast
            }
        }

        footer: Column {
            x: episodeView.columnX
            width: episodeView.columnWidth
            WebScrollRefresher {
                objectName: "loadMore"
                list: episodeView
                loadMore: function() { viewModel.loadMoreDoSomething() }
                canLoadMore: viewModel.canLoadMore
                hasMore: viewModel.canLoadMore
                noMoreText: "到底了"
                // A failed load shows the error view above instead, and a
                // load under way its spinner alone.
                emptyText: viewModel.loadFailed || viewModel.firstPageLoading || !viewModel.hasAlbum ? undefined : "暂无数据"
                showIndicator: true
            }
            Item { width: 1; height: 20 }
        }

        PullToRefresh {
            target: episodeView
            onRefresh: viewModel.reload()
        }
    }

    AlbumAppBar {
        anchors.left: parent.left
        anchors.right: parent.right
        vm: viewModel
    }

    BotPlayWidget {
        id: botPlay
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
