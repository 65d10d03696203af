import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// "收藏列表": favourite episodes and favourite albums in two tabs. Each list
// keeps its rows while the other tab shows; only the selected one is on screen.
Page {
    id: root
    required property RouteEntry route
    objectName: "MyCollectPage"
    readonly property color tabColor: "#406AE1"
    background: Rectangle { color: "white" }

    MyCollectViewModel {
        id: vm
        route: root.route
    }

    // Whoever opened the page may have shown the app-wide loader.
    Component.onCompleted: Qt.callLater(GlobalLoader.hide)

    header: AppTopBar {
        title: S.collectListStr
    }

    // One readable column in the middle, the page's background beyond it.
    ColumnLayout {
        x: PageLayout.contentX(parent.width)
        width: PageLayout.contentWidth(parent.width)
        height: parent.height
        spacing: 0

        Row {
            objectName: "tabStrip"
            Layout.preferredHeight: 65
            Layout.fillWidth: true
            Repeater {
                model: vm.tabTitles
                AbstractButton {
                    id: tab
                    required property int index
                    required property string modelData
                    readonly property bool selected: vm.checkedTabIndex === index
                    objectName: "collectTab" + index
                    width: tabText.implicitWidth + 30
                    height: 65
                    onClicked: vm.changeCheckedTabIndexValue(index)
                    contentItem: Item {
                        Label {
                            id: tabText
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: tab.modelData
                            font.pixelSize: 16
                            font.bold: true
                            color: tab.selected ? root.tabColor : "#000000"
                        }
                        Rectangle {
                            visible: tab.selected
                            anchors.horizontalCenter: parent.horizontalCenter
                            anchors.top: tabText.bottom
                            anchors.topMargin: 3
                            width: 20
                            height: 4
                            radius: 10
                            color: root.tabColor
                        }
                    }
                }
            }
        }

        AbstractButton {
            objectName: "playAllButton"
            visible: vm.checkedTabIndex === 0
            Layout.leftMargin: 15
            Layout.rightMargin: 15
            Layout.bottomMargin: 15
            Layout.preferredHeight: 24
            onClicked: vm.playAll()
            contentItem: Row {
                spacing: 5
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    radius: 8
                    color: MyTheme.lightTheme.primary
                    Icon {
                        anchors.centerIn: parent
                        name: "play_arrow"
                        size: 12
                        color: "#FFFFFF"
                    }
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: S.playAllStr
                    font.pixelSize: 14
                    font.bold: true
                    color: MyTheme.lightTheme.text
                }
            }
        }

        PagedListView {
            id: episodeList
            objectName: "episodeList"
            visible: vm.checkedTabIndex === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            paged: vm.episodes
            loadingText: "正在加载收藏内容..."
            emptyIcon: "favorite_border"
            emptyText: "暂无收藏的单集"
            delegate: CollectEpisodeRow {
                width: ListView.view.width
                currentEpisodeId: vm.currentEpisodeId
                onTapped: vm.tapEpisode(recordIndex)
                onRemoveRequested: vm.unfavoriteEpisode(recordIndex)
            }
        }

        PagedListView {
            id: albumList
            objectName: "albumList"
            visible: vm.checkedTabIndex === 1
            Layout.fillWidth: true
            Layout.fillHeight: true
            paged: vm.albums
            loadingText: "正在加载收藏内容..."
            emptyIcon: "favorite_border"
            emptyText: "暂无收藏的合集"
            delegate: AlbumItemWidget {
                id: albumRow
                required property var record
                required property int recordIndex
                required property bool isLast
                objectName: "albumRow"
                width: ListView.view.width
                album: record
                style: AlbumItemStyle.List
                isLast: albumRow.isLast
                menuButton: AlbumMoreMenuButton {
                    objectName: "albumMoreButton"
                    album: albumRow.record
                    showUnfavoriteOption: true
                    iconColor: "#9E9E9E"
                    onMenuAction: action => {
                        if (action === AlbumMenuAction.Unfavorite)
                            vm.unfavoriteAlbum(albumRow.recordIndex)
                    }
                }
            }
        }
    }
}
