import QtQuick
import QtQuick.Controls
import Heyin

// The selected tag's episodes: a spinner while they load, the rows (the
// playing one highlighted), or "暂无内容".
Item {
    id: root
    required property StateHomeRecommendPage pageState
    required property HomeRecommendViewModel viewModel
    readonly property bool loading: viewModel.isTagLoading
    readonly property bool empty: !loading && viewModel.tagEpisodeList.length === 0

    readonly property real statusHeight: 40 + status.height + 80
    // While a tag's episodes load the block keeps the height its rows had, so
    // the page under the listener stays put instead of shortening (and
    // jumping up) until the new rows arrive.
    property real heldHeight: 0
    onLoadingChanged: heldHeight = loading ? rows.height + 20 : 0
    implicitHeight: loading ? Math.max(statusHeight, heldHeight) : empty ? statusHeight : rows.height + 20

    Column {
        id: status
        visible: root.loading || root.empty
        y: 40
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12
        StrokeSpinner {
            visible: root.loading
            anchors.horizontalCenter: parent.horizontalCenter
            width: 28
            height: 28
            strokeWidth: 3
            color: MyTheme.lightTheme.primary
            running: visible
        }
        Label {
            objectName: "tagRowsStatus"
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.loading ? "正在加载内容..." : "暂无内容"
            color: "#999999"
            font.pixelSize: 14
        }
    }

    Column {
        id: rows
        visible: !root.loading && !root.empty
        width: parent.width
        Repeater {
            model: root.viewModel.tagEpisodeList
            delegate: EpisodeItemWidget {
                required property var modelData
                required property int index
                objectName: "tagEpisodeRow"
                width: rows.width
                episode: modelData
                style: EpisodeItemStyle.List
                showMoreMenu: true
                showPodcastIcon: true
                showPodcastName: true
                showDivider: true
                isLast: false
                showUnfavoriteOption: false
                isCurrent: modelData.id.length > 0 && modelData.id === root.pageState.playingEpisodeId
                onTapped: root.pageState.openTagEpisode(index)
            }
        }
    }
}
