import QtQuick
import QtQuick.Controls
import Heyin

// The play-list sheet: the audio service's queue ("本章列表") and the recent
// play history ("最近播放"), the playing episode marked and scrolled into view.
Item {
    id: root
    objectName: "chapterListDialog"
    required property RouteEntry route
    readonly property var theme: MyTheme.lightTheme
    readonly property var current: AudioPlayerService.currentMediaItem
    readonly property string currentId: current && current.extras && current.extras.playingEpisodeId
                                        ? String(current.extras.playingEpisodeId) : ""
    readonly property var queue: AudioPlayerService.queue
    property alias list: list
    property alias viewModel: vm

    implicitWidth: 390
    implicitHeight: Math.round((Window.window ? Window.window.height : 844) * 0.6)

    ChapterListViewModel { id: vm }

    function scrollerToTarget() {
        const i = vm.tabIndex !== 0 ? vm.finderHistoryBeanIndex(currentId) : PlayerControls.findPlayTagInQueue(currentId)
        if (i < 0)
            return
        Qt.callLater(function() {
            scrollAnimation.to = list.originY + i * 100 + 1
            scrollAnimation.restart()
        })
    }

    NumberAnimation {
        id: scrollAnimation
        objectName: "scrollAnimation"
        target: list
        property: "contentY"
        duration: 1000
        easing.type: Easing.OutQuad
    }

    ListView {
        id: list
        objectName: "chapterList"
        anchors.fill: parent
        clip: true
        headerPositioning: ListView.OverlayHeader
        model: vm.tabIndex === 0 ? root.queue.length
             : (vm.isLoading || vm.hasError ? 0 : vm.historyCount)

        header: Rectangle {
            z: 2
            width: list.width
            height: 48
            color: root.theme.dark ? "#000000" : "#FFFFFF"
            Row {
                x: 15
                height: parent.height
                spacing: 30
                Repeater {
                    model: [S.thisChapterListStr, S.recentlyPlayedStr]
                    delegate: Item {
                        required property string modelData
                        required property int index
                        readonly property bool selected: vm.tabIndex === index
                        objectName: index === 0 ? "queueTab" : "historyTab"
                        width: tabLabel.implicitWidth
                        height: 48
                        Label {
                            id: tabLabel
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: parent.modelData
                            color: parent.selected ? root.theme.primary : (root.theme.dark ? "#FFFFFF" : "#000000")
                            font.pixelSize: parent.selected ? 18 : 15
                            font.weight: parent.selected ? 700 : 400
                        }
                        Rectangle {
                            visible: parent.selected
                            anchors.horizontalCenter: parent.horizontalCenter
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: 4
                            width: 20
                            height: 4
                            radius: 4
                            color: root.theme.primary
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                vm.changeTabIndexValue(parent.index)
                                if (parent.index === 1)
                                    vm.refresh()
                                root.scrollerToTarget()
                            }
                        }
                    }
                }
            }
            ToolButton {
                objectName: "closeButton"
                anchors.right: parent.right
                width: 48
                height: 48
                Accessible.name: "关闭"
                contentItem: Icon { name: "close"; size: 16; color: "#333333" }
                onClicked: NavigatorProxy.pop()
            }
        }

        // Queue rows show the media item, history rows the history record;
        // both follow the current item for their highlight.
        delegate: EpisodeItemWidget {
            id: row
            required property int index
            readonly property bool queueRow: vm.tabIndex === 0
            readonly property var entry: queueRow ? root.queue[index] : vm.historyList[index]
            readonly property string episodeId: queueRow
                ? (entry && entry.extras && entry.extras.playingEpisodeId ? String(entry.extras.playingEpisodeId) : "")
                : (entry ? entry.episodeId : "")
            objectName: queueRow ? "queueRow" : "historyRow"
            width: list.width
            style: queueRow ? EpisodeItemStyle.Chapter : EpisodeItemStyle.History
            mediaItem: queueRow ? entry : undefined
            playHistory: queueRow ? undefined : entry
            showMoreMenu: true
            showPodcastIcon: true
            showPodcastName: true
            showDivider: !queueRow
            isLast: index + 1 === (queueRow ? root.queue.length : vm.historyCount)
            isCurrent: episodeId !== "" && episodeId === root.currentId
            onTapped: {
                if (queueRow)
                    PlayerControls.playQueueItem(index)
                else
                    vm.historyTapped(index)
            }
        }

        footer: Item {
            width: list.width
            height: vm.tabIndex !== 0 && (vm.isLoading || vm.hasError || vm.historyCount === 0) ? 200 : 0
            visible: height > 0
            Column {
                anchors.centerIn: parent
                spacing: 16
                visible: vm.isLoading
                StrokeSpinner {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 28; height: 28; strokeWidth: 3; color: root.theme.primary
                }
                Label { objectName: "loadingText"; text: "正在加载播放历史..."; color: "#999999"; font.pixelSize: 14 }
            }
            Column {
                anchors.centerIn: parent
                spacing: 16
                visible: !vm.isLoading && vm.hasError
                Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "error_outline"; size: 48; color: "#BDBDBD" }
                Label { objectName: "errorText"; text: vm.errorMessage; textFormat: Text.PlainText; color: "#999999"; font.pixelSize: 14 }
                Button {
                    objectName: "retryButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    flat: true
                    text: "重试"
                    onClicked: vm.refresh()
                }
            }
            Column {
                anchors.centerIn: parent
                spacing: 16
                visible: !vm.isLoading && !vm.hasError && vm.historyCount === 0
                Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "history"; size: 48; color: "#BDBDBD" }
                Label { objectName: "emptyText"; text: "暂无播放历史"; color: "#999999"; font.pixelSize: 14 }
            }
        }
    }

    Component.onCompleted: scrollerToTarget()
}
