import QtQuick
import QtQuick.Controls
import Heyin

// "最近播放": the play history of the signed-in user, or of this device.
Page {
    id: root
    required property RouteEntry route
    objectName: "RecentlyPlayPage"
    background: Rectangle { color: "white" }

    RecentlyPlayViewModel {
        id: vm
        route: root.route
    }

    header: AppTopBar {
        title: S.recentlyPlay
        actions: [
            ToolButton {
                objectName: "clearHistoryAction"
                text: S.cleanPlayRecentlyStr
                font.pixelSize: 14
                onClicked: vm.showDeleteAllHistoryDialog()
            }
        ]
    }

    PagedListView {
        id: historyList
        objectName: "historyList"
        anchors.fill: parent
        paged: vm.history
        loadingText: "正在加载播放历史..."
        emptyIcon: "history"
        emptyText: "暂无播放历史"
        delegate: EpisodeItemWidget {
            id: historyRow
            required property var record
            required property int recordIndex
            required property bool isLast
            objectName: "historyRow"
            x: ListView.view.columnX
            width: ListView.view.columnWidth
            height: implicitHeight
            playHistory: record
            style: EpisodeItemStyle.History
            showMoreMenu: true
            showUnfavoriteOption: true
            unfavoriteLabel: "删除播放记录"
            showPodcastIcon: true
            showPodcastName: true
            showDivider: true
            isLast: historyRow.isLast
            isCurrent: vm.currentEpisodeId !== "" && record.hasEpisode && vm.currentEpisodeId === record.episode.id
            onTapped: vm.tapEntry(recordIndex)
            onMenuAction: action => {
                if (action === EpisodeMenuAction.Delete)
                    vm.deleteEntry(recordIndex)
            }
        }
    }
}
