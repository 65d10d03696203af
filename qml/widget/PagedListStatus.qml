import QtQuick
import QtQuick.Controls
import Heyin

// The status rows of a paged list, used as the footer of PagedListView and
// PagedGridView: after the rows the next-page spinner, the next-page error
// row or the end text; with no rows the first-page spinner, the first-page
// error or the no-items view, as tall as the list's free area.
Item {
    id: root
    property PagedListModel paged
    property Flickable view
    property string loadingText
    property string errorText: "加载失败，请重试"
    property string emptyText: "暂无数据"
    property string emptyPromptText
    property string emptyIcon
    property bool showErrorButton: true
    property bool showEndView: true
    property Component emptyExtra

    readonly property int status: paged ? paged.status : PagedListModel.LoadingFirstPage
    readonly property bool loading: paged ? paged.loading : false
    readonly property bool wholeArea: status === PagedListModel.LoadingFirstPage
                                      || status === PagedListModel.FirstPageError
                                      || status === PagedListModel.NoItems
    readonly property real freeHeight: view ? view.height - (view.headerItem ? view.headerItem.height : 0) : 300

    width: view ? view.width : implicitWidth
    implicitWidth: 300

    // The end of the list on screen with more to come: a list that fits its
    // view is never scrolled, so no row near its end would ever be reported
    // and the spinner would stand for good. The rows are laid out first, so
    // the footer's place is where the last page left it.
    function reportEndShown() {
        if (!paged || !view || !view.visible || status !== PagedListModel.Ongoing || view.count === 0)
            return
        if (typeof view.forceLayout === "function")
            view.forceLayout()
        if (root.y < view.contentY + view.height)
            paged.rowShown(view.count - 1)
    }
    onStatusChanged: Qt.callLater(reportEndShown)
    onYChanged: Qt.callLater(reportEndShown)
    Connections {
        target: root.view
        function onHeightChanged() { Qt.callLater(root.reportEndShown) }
        function onVisibleChanged() { Qt.callLater(root.reportEndShown) }
    }
    height: wholeArea ? Math.max(freeHeight, whole.implicitHeight + 40)
                      : status === PagedListModel.Completed && !showEndView ? 0 : 60

    // After the rows.
    StrokeSpinner {
        objectName: "nextPageSpinner"
        anchors.centerIn: parent
        width: 20
        height: 20
        strokeWidth: 2
        color: "#9E9E9E"
        visible: root.status === PagedListModel.Ongoing
        // Turns only while the next page is asked: a list that waits for the
        // listener to reach its end draws no frames.
        running: visible && root.loading
    }
    Label {
        objectName: "endText"
        anchors.centerIn: parent
        visible: root.status === PagedListModel.Completed && root.showEndView
        text: "到底了"
        color: "#9E9E9E"
        font.pixelSize: 14
    }
    Label {
        objectName: "nextPageErrorText"
        anchors.centerIn: parent
        visible: root.status === PagedListModel.NextPageError
        text: "加载失败，点击重试"
        color: "#757575"
        font.pixelSize: 14
    }
    MouseArea {
        objectName: "nextPageRetry"
        anchors.fill: parent
        enabled: root.status === PagedListModel.NextPageError
        onClicked: root.paged.retryLastFailedRequest()
    }

    // In place of the rows.
    Column {
        id: whole
        anchors.centerIn: parent
        width: parent.width - 40
        spacing: 12
        visible: root.wholeArea

        StrokeSpinner {
            objectName: "firstPageSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 32
            height: 32
            strokeWidth: 3
            color: MyTheme.lightTheme.primary
            visible: root.status === PagedListModel.LoadingFirstPage
            running: visible && root.loading
        }
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.status === PagedListModel.FirstPageError
            name: "error_outline"
            size: 48
            color: "#E53935"
        }
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.status === PagedListModel.NoItems && root.emptyIcon.length > 0
            name: root.emptyIcon
            size: 64
            color: "#BDBDBD"
        }
        Label {
            objectName: "statusText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            visible: text.length > 0
            text: root.status === PagedListModel.LoadingFirstPage ? root.loadingText
                : root.status === PagedListModel.FirstPageError ? root.errorText
                : root.status === PagedListModel.NoItems ? root.emptyText : ""
            color: root.status === PagedListModel.NoItems ? "#757575" : "#616161"
            font.pixelSize: root.status === PagedListModel.NoItems ? 16 : 14
        }
        Label {
            objectName: "emptyPromptText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            visible: root.status === PagedListModel.NoItems && text.length > 0
            text: root.emptyPromptText
            color: "#9E9E9E"
            font.pixelSize: 13
        }
        Loader {
            anchors.horizontalCenter: parent.horizontalCenter
            active: root.status === PagedListModel.NoItems && root.emptyExtra !== null
            sourceComponent: root.emptyExtra
        }
        // Drawn by hand: Material's raised button draws its background through
        // a layer effect that the software renderer leaves out.
        Button {
            id: retryButton
            objectName: "firstPageRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.status === PagedListModel.FirstPageError && root.showErrorButton
            text: "重试"
            leftPadding: 24
            rightPadding: 24
            topPadding: 8
            bottomPadding: 8
            contentItem: Label {
                textFormat: Text.PlainText
                text: retryButton.text
                color: "white"
                font.pixelSize: 15
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitWidth: 88
                implicitHeight: 36
                radius: 4
                color: retryButton.down ? Qt.darker(MyTheme.lightTheme.primary, 1.15) : MyTheme.lightTheme.primary
                border.color: Qt.darker(MyTheme.lightTheme.primary, 1.3)
                border.width: 1
            }
            onClicked: root.paged.refresh()
        }
    }
}
