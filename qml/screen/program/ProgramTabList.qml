import QtQuick
import QtQuick.Controls
import Heyin

// One tab of the programme page: the header, the tab's rows, its end row and
// the load-more wrapper. Each tab has its own view, so each keeps its offset.
ListView {
    id: root
    required property ProgramDetailsViewModel vm
    // true: the episodes ("单集"); false: the albums ("合集").
    required property bool program
    property bool landscape: false
    property bool shortWindow: false
    property bool wide: false
    property bool expanded: false
    signal toggleDescription()

    readonly property bool shown: vm.isProgram === program
    readonly property bool listLoading: program ? vm.episodesLoading : vm.albumsLoading
    // Nothing to show because a request failed: the details, or this tab's page.
    readonly property bool listFailed: !listLoading && (vm.programmeFailed || (program ? vm.episodesFailed : vm.albumsFailed))
    readonly property bool hasMore: program ? vm.canMore : vm.canMoreAlbums
    readonly property color primary: MyTheme.lightTheme.primary
    // The rows, header and footer share one readable column in the middle.
    readonly property real columnWidth: PageLayout.contentWidth(width)
    readonly property real columnX: PageLayout.contentX(width)

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { objectName: "scrollBar" }

    // The header grows when the programme arrives; a list that had not been
    // scrolled yet stays at its top instead of keeping its first row in place.
    property bool atStart: true
    onContentYChanged: atStart = contentY - originY <= 1
    function keepStart() {
        if (atStart)
            positionViewAtBeginning()
    }

    header: Column {
        x: root.columnX
        width: root.columnWidth
        onHeightChanged: root.keepStart()
        ProgramHeader {
            width: parent.width
            vm: root.vm
            landscape: root.landscape
            shortWindow: root.shortWindow
            wide: root.wide
            expanded: root.expanded
            onToggleDescription: root.toggleDescription()
        }
        // The list area while the tab has no rows.
        Item {
            objectName: "listPlaceholder"
            width: parent.width
            height: root.count === 0 ? 200 : 0
            visible: root.count === 0
            readonly property bool spinning: !root.listFailed && (root.listLoading || !root.vm.hasProgramme)
            StrokeSpinner {
                objectName: "listSpinner"
                anchors.centerIn: parent
                width: 28
                height: 28
                visible: parent.spinning
                running: visible
                color: root.primary
            }
            Label {
                objectName: "emptyText"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: !parent.spinning && !root.listFailed
                text: root.program ? "暂无单集数据" : "暂无合集数据"
                color: "#9E9E9E"
                font.pixelSize: 14
            }
            LoadErrorView {
                anchors.centerIn: parent
                visible: root.listFailed
                onRetry: root.vm.retryLoad()
            }
        }
    }

    footer: Column {
        x: root.columnX
        width: root.columnWidth
        Item {
            objectName: "listEnd"
            width: parent.width
            height: root.count > 0 ? 60 : 0
            visible: root.count > 0
            // Loading only while a further page is being asked for; a list
            // resting with more to come shows nothing here.
            Row {
                anchors.centerIn: parent
                spacing: 8
                visible: root.hasMore && root.shown && root.vm.loadMoreBusy
                StrokeSpinner {
                    objectName: "nextPageSpinner"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    strokeWidth: 2
                    color: "#9E9E9E"
                    // Turns only while the next page is out.
                    running: parent.visible && (root.listLoading || root.vm.loadMoreBusy)
                }
                Label {
                    objectName: "loadingMoreText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "加载中..."
                    color: "#9E9E9E"
                    font.pixelSize: 14
                }
            }
            Label {
                objectName: "endText"
                anchors.centerIn: parent
                visible: !root.hasMore
                text: "到底了"
                color: "#9E9E9E"
                font.pixelSize: 14
            }
        }
        WebScrollRefresher {
            objectName: "loadMore"
            list: root
            loadMore: function() { root.vm.startLoadMore() }
            canLoadMore: root.shown && root.vm.shownCanLoadMore
            hasMore: root.shown && root.vm.shownHasMore
            showIndicator: false
        }
        Item { width: 1; height: 20 }
    }
}
