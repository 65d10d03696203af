import QtQuick
import QtQuick.Controls
import Heyin

// Load-more wrapper of a list: put it at the end of the list's content (a
// ListView's footer, or the last item of a Flickable's column). It asks for
// the next page when the list is scrolled to its very end and shows one end
// row: "正在加载...", the empty text or the no-more text.
//
// The load callback is `loadMore`, not onLoadMore (a property may not be named
// "on…" in QML); noMoreText / emptyText left undefined count as absent.
Item {
    id: root
    property Flickable list            // read once, when the wrapper is created
    property var loadMore              // function, or undefined
    property bool canLoadMore: false
    property bool hasMore: false
    property var noMoreText
    property var emptyText
    property bool showIndicator: false
    // Whether the list's content has no rows; a ListView's count by default.
    property bool contentEmpty: watched && watched.count !== undefined ? watched.count === 0 : true
    property alias guardIntervalMs: guard.guardIntervalMs
    readonly property bool loading: guard.loading
    readonly property int indicator: guard.indicator
    property Flickable watched: null

    // The column it ends (a list's footer keeps to the list's readable
    // column, so the end text centres under the rows, not the window).
    width: parent && !(watched && parent === watched.contentItem) ? parent.width
         : watched ? watched.width : implicitWidth
    implicitHeight: guard.indicator === LoadMoreGuard.NoIndicator ? 0 : content.implicitHeight + 40
    height: implicitHeight

    function checkScroll() {
        if (watched)
            guard.viewScrolled(watched)
    }

    // After a page arrives and settles: a list that does not fill its view
    // cannot be scrolled to its end, so the guard may ask for the next page.
    function checkFill() {
        if (watched)
            guard.measureFill(watched)
    }

    LoadMoreGuard {
        id: guard
        canLoadMore: root.canLoadMore
        hasMore: root.hasMore
        hasLoadMore: typeof root.loadMore === "function"
        showIndicator: root.showIndicator
        hasNoMoreText: root.noMoreText !== undefined && root.noMoreText !== null
        hasEmptyText: root.emptyText !== undefined && root.emptyText !== null
        contentEmpty: root.contentEmpty
        onLoadMoreRequested: root.loadMore()
        onFillCheckRequested: root.checkFill()
    }

    Connections {
        target: root.watched
        ignoreUnknownSignals: true
        function onContentYChanged() { root.checkScroll() }
        function onAtYEndChanged() { root.checkScroll() }
        function onCountChanged() { guard.contentChanged() }
        function onModelChanged() { guard.contentChanged() }
        function onHeightChanged() { guard.viewResized() }
        function onContentHeightChanged() { guard.viewResized() }
    }

    Item {
        id: content
        objectName: "loadMoreIndicator"
        visible: guard.indicator !== LoadMoreGuard.NoIndicator
        anchors.centerIn: parent
        width: parent.width
        implicitHeight: 20

        Row {
            anchors.centerIn: parent
            spacing: 8
            visible: guard.indicator === LoadMoreGuard.LoadingRow
            StrokeSpinner {
                width: 20
                height: 20
                strokeWidth: 2
                color: "#9E9E9E"
                running: parent.visible
            }
            Label {
                objectName: "loadingText"
                anchors.verticalCenter: parent.verticalCenter
                text: "正在加载..."
                color: "#9E9E9E"
                font.pixelSize: 14
            }
        }
        Label {
            objectName: "endText"
            anchors.centerIn: parent
            visible: guard.indicator === LoadMoreGuard.EmptyText || guard.indicator === LoadMoreGuard.NoMoreText
            text: guard.indicator === LoadMoreGuard.EmptyText ? String(root.emptyText)
                : guard.indicator === LoadMoreGuard.NoMoreText ? String(root.noMoreText) : ""
            textFormat: Text.PlainText
            color: "#BDBDBD"
            font.pixelSize: 14
        }
    }

    Component.onCompleted: watched = list
    Component.onDestruction: guard.detach()
}
