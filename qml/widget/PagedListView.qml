import QtQuick
import QtQuick.Controls
import Heyin

// The list view of every paged list: a ListView over a PagedListModel with the
// shared status rows and pull-to-refresh. It tells the model when it is on
// screen (only then is page 0 asked) and which rows it has shown (three rows
// before the end the next page is asked). It can always be pulled, also when
// short or empty. The page gives the row delegate; its rows read the roles
// record, recordIndex, isFirst, isLast and recordId.
ListView {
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
    // The readable column in the middle that the page's rows take
    // (`x: ListView.view.columnX; width: ListView.view.columnWidth`).
    readonly property real columnWidth: PageLayout.contentWidth(width)
    readonly property real columnX: PageLayout.contentX(width)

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

    // The last row on screen: scanning up from the bottom edge skips the
    // footer and the spacing between rows.
    function reportShown() {
        if (!paged || count === 0)
            return
        for (let y = contentY + height - 1; y >= contentY; y -= 8) {
            const row = indexAt(width / 2, y)
            if (row >= 0) {
                paged.rowShown(row)
                return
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
