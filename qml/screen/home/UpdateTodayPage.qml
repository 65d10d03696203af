import QtQuick
import QtQuick.Controls
import Heyin

// Route "/home/updateToday": today's episodes, 20 a page, under a dated
// header; "播放全部" plays the loaded ones; the app bar fades in with scrolling.
Page {
    id: root
    required property RouteEntry route
    readonly property var theme: MyTheme.current
    readonly property alias pageState: pageState
    readonly property UpdateTodayViewModel viewModel: pageState.viewModel

    objectName: "UpdateTodayPage"

    UpdateTodayPageState { id: pageState }

    background: Rectangle { color: root.theme.dark ? "#000000" : "#FFFFFF" }

    PagedListView {
        id: list
        objectName: "todayList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: miniPlayer.top
        paged: pageState.pagingController
        loadingText: "正在加载今日更新..."
        errorText: "加载失败，请重试"
        emptyText: "暂无数据"
        onContentYChanged: root.viewModel.changeBarBackground(contentY - originY)

        header: UpdateTodayHeader {
            width: list.width
            height: ScreenMetrics.safeAreaTop + 250
            monthText: root.viewModel.monthText
            dayText: root.viewModel.dayText
            onPlayAll: pageState.playAll()
        }

        delegate: EpisodeItemWidget {
            objectName: "todayRow"
            x: list.columnX
            width: list.columnWidth
            episode: model.record
            style: EpisodeItemStyle.Compact
            showMoreMenu: true
            showPodcastIcon: true
            showPodcastName: true
            showDivider: true
            showUnfavoriteOption: false
            showTimeline: false
            isLast: model.isLast
            isCurrent: model.record.id !== "" && model.record.id === pageState.playingEpisodeId
            theme: root.theme
            onTapped: pageState.tapEpisode(model.recordIndex)
        }
    }

    BotPlayWidget {
        id: miniPlayer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }

    // The app bar lies over the list and does not scroll.
    Rectangle {
        id: appBar
        objectName: "todayAppBar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: ScreenMetrics.safeAreaTop + 48
        color: Qt.rgba(root.theme.dark ? 0 : 1, root.theme.dark ? 0 : 1, root.theme.dark ? 0 : 1,
                       root.viewModel.barAlpha / 255)

        AbstractButton {
            objectName: "backButton"
            x: 0
            y: ScreenMetrics.safeAreaTop
            width: 48
            height: 48
            onClicked: NavigatorProxy.pop()
            background: Item {}
            contentItem: Icon {
                name: "arrow_back"
                size: 24
                color: root.theme.dark ? "#FFFFFF" : "#333333"
            }
        }
        AbstractButton {
            id: shareButton
            objectName: "shareButton"
            readonly property string asset: root.theme.dark ? "images/support/ic_share_w.webp"
                                                            : "images/support/ic_share_b.webp"
            anchors.right: parent.right
            y: ScreenMetrics.safeAreaTop
            width: 48
            height: 48
            onClicked: pageState.shareToday(shareButton)
            background: Item {}
            contentItem: Icon {
                asset: shareButton.asset
                size: 24
                color: root.theme.dark ? "#FFFFFF" : "#333333"
            }
        }
    }
}
