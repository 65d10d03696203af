import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// The episodes of a hot tag (or of a search link's keyword) under the search bar.
Page {
    id: root
    required property RouteEntry route
    objectName: "SearchResultPage"
    background: Rectangle { color: "white" }

    SearchResultViewModel {
        id: vm
        route: root.route
        onKeywordCleared: episodeList.statusKeyword = ""
    }

    readonly property string playingEpisodeId: {
        const item = AudioPlayerService.currentMediaItem
        return item && item.extras && item.extras.playingEpisodeId ? String(item.extras.playingEpisodeId) : ""
    }

    ColumnLayout {
        // One readable column in the middle, the page's background beyond it.
        x: PageLayout.contentX(parent.width)
        width: PageLayout.contentWidth(parent.width)
        height: parent.height
        spacing: 0

        Item { Layout.preferredHeight: ScreenMetrics.safeAreaTop }

        SearchBar {
            Layout.fillWidth: true
            Layout.preferredHeight: 100
            text: vm.keyword
            onTextChanged: vm.keyword = text
            onSubmitted: vm.submit()
            onCleared: vm.clearKeyword()
            onCancelled: NavigatorProxy.pop()
        }

        SearchResultList {
            id: episodeList
            objectName: "episodeList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            paged: vm.episodes
            keyword: vm.keyword
            loadingText: "正在搜索..."
            errorText: "搜索失败，请重试"
            emptyIcon: "search_off"
            emptyText: vm.searchLink && statusKeyword.length === 0 ? "输入关键词开始搜索" : "暂无搜索结果"
            delegate: EpisodeItemWidget {
                required property var record
                required property int recordIndex
                required isLast
                objectName: "episodeRow"
                width: ListView.view.width
                episode: record
                style: EpisodeItemStyle.Search
                showPodcastIcon: true
                showPodcastName: true
                contentInsets: ({ left: 15, top: 10, right: 15, bottom: 10 })
                showDivider: true
                showMoreMenu: true
                isCurrent: root.playingEpisodeId !== "" && root.playingEpisodeId === record.id
                onTapped: vm.tapEpisode(recordIndex)
            }
        }
    }
}
