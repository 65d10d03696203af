import QtQuick
import QtQuick.Controls
import Heyin

// Slot 1 of the home frame: the subscription tab. Signed in, the strip of
// subscribed programmes over the selected programme's episode timeline;
// signed out, a button to the login page.
Page {
    id: root
    required property HomeSubscriptionViewModel viewModel
    property HomeParentViewModel parentViewModel: null
    readonly property bool landscape: width > height
    readonly property bool signedIn: viewModel.userId !== ""
    readonly property var theme: MyTheme.current
    readonly property alias pageState: pageState

    objectName: "HomeSubscriptionPage"

    StateHomeSubscriptionPage {
        id: pageState
        viewModel: root.viewModel
        parentViewModel: root.parentViewModel
        stripOnScreen: root.visible && root.signedIn && strip.visible
    }

    // The system bars follow the theme on each build of the shown tab.
    function applyBars() {
        if (!visible)
            return
        const bar = root.theme.dark ? "#000000" : "#FFFFFF"
        SystemChrome.applyBarStyle(bar, bar, root.theme.dark)
    }
    onVisibleChanged: applyBars()
    Connections {
        target: root.viewModel
        function onChanged() { root.applyBars() }
    }

    background: Rectangle { color: root.theme.dark ? "#000000" : "#F7F8FA" }

    header: ToolBar {
        implicitHeight: 56
        background: Item {}
        Label {
            anchors.centerIn: parent
            text: "订阅更新"
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.bold: true
            color: AppUtils.textColor()
        }
        ToolButton {
            objectName: "subscriptionListButton"
            anchors.right: parent.right
            // Its text ends the page margin short of the edge (6 of it the
            // button's own padding).
            anchors.rightMargin: PageLayout.pageMargin - 6
            anchors.verticalCenter: parent.verticalCenter
            contentItem: Label {
                text: S.subscriptionListStr
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.bold: true
                color: AppUtils.textColor()
            }
            onClicked: pageState.openSubscriptionList()
        }
    }

    // Signed out.
    Button {
        objectName: "loginButton"
        visible: !root.signedIn
        anchors.centerIn: parent
        text: "去登录"
        topPadding: 10
        bottomPadding: 10
        leftPadding: 36
        rightPadding: 36
        contentItem: Label {
            text: "去登录"
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.pixelSize: 15
            horizontalAlignment: Text.AlignHCenter
        }
        background: Rectangle {
            radius: 100
            color: root.theme.primary
        }
        onClicked: pageState.openLogin()
    }

    // Signed in.
    SubscriptionStrip {
        id: strip
        objectName: "subscriptionStrip"
        visible: root.signedIn
        anchors.top: parent.top
        // The strip and the timeline share one readable column in the middle.
        x: PageLayout.contentX(parent.width)
        width: PageLayout.contentWidth(parent.width)
        compact: root.landscape
        viewModel: root.viewModel
        pageState: pageState
        primaryColor: root.theme.primary
    }

    Rectangle {
        id: listCard
        visible: root.signedIn
        anchors.top: strip.bottom
        anchors.bottom: parent.bottom
        x: PageLayout.contentX(parent.width)
        width: PageLayout.contentWidth(parent.width)
        color: "#FFFFFF"
        radius: 15
        // Only the top corners are round.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }

        PagedListView {
            id: episodes
            objectName: "episodeList"
            anchors.fill: parent
            anchors.topMargin: root.landscape ? 10 : 15
            anchors.leftMargin: root.landscape ? 10 : 15
            anchors.rightMargin: root.landscape ? 10 : 15
            visible: root.signedIn
            paged: pageState.pagingController
            loadingText: "正在加载订阅内容..."
            errorText: "加载失败，请重试"
            emptyText: "暂无数据"
            // No row is marked as the one playing: the timeline never highlights.
            delegate: EpisodeItemWidget {
                objectName: "episodeRow"
                width: episodes.width
                episode: model.record
                style: EpisodeItemStyle.Timeline
                showTimeline: true
                timelineDate: pageState.dayHeader(model.recordIndex)
                isLast: model.isLast
                showDivider: true
                showPodcastIcon: true
                showPodcastName: true
                showMoreMenu: false
                isCurrent: false
                showUnfavoriteOption: false
                onTapped: pageState.tapEpisode(model.recordIndex)
            }
        }
    }
}
