import QtQuick
import QtQuick.Controls
import Heyin

// The grid form of PagedListView: a GridView over a PagedListModel with the
// shared status rows and pull-to-refresh. It tells the model when it is on
// screen (only then is page 0 asked) and which rows it has shown (three rows
// before the end the next page is asked). It can always be pulled, also when
// short or empty. The page gives the row delegate; its rows read the roles
// record, recordIndex, isFirst, isLast and recordId.
GridView {
    id: root
    property PagedListModel paged
    property string loadingText
    property string errorText: "加载失败，请重试"
    property string emptyText: "暂无数据"
    property string emptyPromptText
    property string emptyIcon
    property bool showErrorButton: true
    property bool showEndView: true
    property Component emptyExtra
    property bool refreshEnabled: true

    model: paged
    clip: true
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.DragOverBounds
    boundsMovement: Flickable.FollowBoundsBehavior
    ScrollBar.vertical: ScrollBar { objectName: "scrollBar" }

    footer: PagedListStatus {
        paged: root.paged
        view: root
        loadingText: root.loadingText
        errorText: root.errorText
        emptyText: root.emptyText
        emptyPromptText: root.emptyPromptText
        emptyIcon: root.emptyIcon
        showErrorButton: root.showErrorButton
        showEndView: root.showEndView
        emptyExtra: root.emptyExtra
    }

    Binding {
        target: root.paged
        property: "active"
        value: root.visible
        when: root.paged !== null
        restoreMode: Binding.RestoreNone
    }

    // The last cell on screen: scanning up from the bottom edge skips the
    // footer and the spacing between rows, and along the lowest row from its
    // last column: a grid whose cells all fit in one or two rows has its last
    // record far right of the first column, and reporting the row's first
    // cell alone would never come near the end of the list.
    function reportShown() {
        if (!paged || count === 0)
            return
        const columns = Math.max(1, Math.floor(width / cellWidth))
        for (let y = contentY + height - 1; y >= contentY; y -= 8) {
            for (let column = columns - 1; column >= 0; --column) {
                const row = indexAt((column + 0.5) * cellWidth, y)
                if (row >= 0) {
                    paged.rowShown(row)
                    return
                }
            }
        }
    }
    onContentYChanged: Qt.callLater(reportShown)
    onHeightChanged: Qt.callLater(reportShown)
    onCountChanged: Qt.callLater(reportShown)
    onVisibleChanged: Qt.callLater(reportShown)

    PullToRefresh {
        target: root
        enabled: root.refreshEnabled
        onRefresh: root.paged.refresh()
    }
}
