import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// The episode and collection search: the search bar, the tabs "单集" and
// "合集", and the selected tab's paged list. Each tab keeps its rows while
// the other one shows.
Page {
    id: root
    required property RouteEntry route
    // Opens ready for the keyword (WindowKeys gives it the focus).
    readonly property Item typingField: bar.field
    objectName: "SearchProgramCollectionPage"
    background: Rectangle { color: "white" }

    SearchProgramCollectionViewModel {
        id: vm
        route: root.route
        onKeywordCleared: {
            episodeList.statusKeyword = ""
            albumList.statusKeyword = ""
        }
    }

    component TabLabel: Item {
        id: tab
        property string label
        property bool selected
        signal tapped()
        width: tabText.implicitWidth + 16
        height: 50
        Label {
            id: tabText
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: tab.label
            font.pixelSize: 16
            font.bold: tab.selected
            color: tab.selected ? MyTheme.lightTheme.primary : "black"
        }
        Rectangle {
            visible: tab.selected
            width: 20
            height: 3
            radius: 1.5
            color: MyTheme.lightTheme.primary
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 6
        }
        MouseArea {
            anchors.fill: parent
            onClicked: tab.tapped()
        }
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
            id: bar
            Layout.fillWidth: true
            Layout.preferredHeight: 65
            showSearchButton: true
            text: vm.keyword
            onTextChanged: vm.keyword = text
            onSubmitted: vm.submit()
            onCleared: vm.clearKeyword()
            onCancelled: NavigatorProxy.pop()
        }

        Row {
            id: tabs
            Layout.preferredHeight: 50
            Layout.alignment: Qt.AlignHCenter
            spacing: 20
            TabLabel {
                objectName: "episodesTab"
                label: "单集"
                selected: vm.isAlbumTab
                onTapped: vm.changeTab(true)
            }
            TabLabel {
                objectName: "albumsTab"
                label: "合集"
                selected: !vm.isAlbumTab
                onTapped: vm.changeTab(false)
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            SearchResultList {
                id: episodeList
                objectName: "episodeList"
                anchors.fill: parent
                visible: vm.isAlbumTab
                paged: vm.episodes
                keyword: vm.keyword
                loadingText: "正在搜索相关节目..."
                errorText: "搜索失败，请重试"
                emptyIcon: "search_off"
                emptyText: statusKeyword.length > 0 ? "暂无相关节目" : "输入关键词搜索节目"
                delegate: EpisodeItemWidget {
                    required property var record
                    required property int recordIndex
                    objectName: "episodeRow"
                    width: ListView.view.width
                    episode: record
                    style: EpisodeItemStyle.List
                    showPodcastIcon: true
                    showPodcastName: true
                    contentInsets: ({ left: 12, top: 8, right: 12, bottom: 8 })
                    showDivider: true
                    showMoreMenu: true
                    isCurrent: root.playingEpisodeId !== "" && root.playingEpisodeId === record.id
                    onTapped: vm.tapEpisode(recordIndex)
                }
            }

            SearchResultList {
                id: albumList
                objectName: "albumList"
                anchors.fill: parent
                visible: !vm.isAlbumTab
                paged: vm.albums
                keyword: vm.keyword
                loadingText: "正在搜索相关合集..."
                errorText: "搜索失败，请重试"
                emptyIcon: "search_off"
                emptyText: statusKeyword.length > 0 ? "暂无相关合集" : "输入关键词搜索合集"
                delegate: AlbumItemWidget {
                    required property var record
                    required isLast
                    objectName: "albumRow"
                    width: ListView.view.width
                    album: record
                    style: AlbumItemStyle.List
                    showMenu: true
                }
            }
        }
    }
}
