import QtQuick
import QtQuick.Controls
import Heyin

// The video player page: the black app bar, the player, the episode's title,
// its programme and comments, and the bottom bar; in full screen the player
// alone; the error screen with "重试" when the video cannot be had.
Page {
    id: root
    objectName: "videoPlayingPage"
    required property RouteEntry route
    property alias pageState: controller
    readonly property VideoPlayingViewModel vm: controller.viewModel
    readonly property bool fullScreen: controller.isFullScreen && controller.isInitialized
    readonly property bool commentsOn: vm.commentsEnabled

    // The window's back keys take the black bar's path; full screen is a
    // layer of its own that they leave first.
    function goBack() { controller.back() }
    // Space plays or pauses the video here, not the audio service (WindowKeys).
    function playPauseByKey() { player.playPause() }

    background: Rectangle { color: root.fullScreen ? "#000000" : "#F5F5F5" }

    VideoPlayingPageState {
        id: controller
        route: root.route
    }

    WindowLayer {
        objectName: "fullScreenLayer"
        active: root.fullScreen
        onCloseRequested: controller.toggleFullScreen()
    }

    component BlackBar: Rectangle {
        id: blackBar
        property bool withShare: false
        signal backTapped()
        signal shareTapped(Item button)
        width: parent ? parent.width : 0
        height: ScreenMetrics.safeAreaTop + 48
        color: "#000000"
        IosBackButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            color: "#FFFFFF"
            backAction: function() { blackBar.backTapped() }
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            height: 48
            verticalAlignment: Text.AlignVCenter
            text: "视频播放"
            font.pixelSize: 17
            font.bold: true
            color: "#FFFFFF"
        }
        Item {
            id: shareButton
            objectName: "shareButton"
            visible: blackBar.withShare
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: 48
            height: 48
            Accessible.role: Accessible.Button
            Accessible.name: "分享"
            Icon {
                anchors.centerIn: parent
                name: "share"
                size: 22
                color: "#FFFFFF"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: blackBar.shareTapped(shareButton)
            }
        }
    }

    BlackBar {
        id: appBar
        objectName: "appBar"
        visible: !root.fullScreen
        withShare: true
        onBackTapped: controller.back()
        onShareTapped: function(button) { root.vm.share(button) }
    }

    VideoPlayerArea {
        id: player
        controller: controller
        // In the normal view the picture, its controls, the texts and the
        // comments share one readable column; full screen takes the window.
        x: root.fullScreen ? 0 : PageLayout.contentX(root.width)
        y: root.fullScreen ? 0 : appBar.height
        z: root.fullScreen ? 5 : 0
        width: root.fullScreen ? root.width : PageLayout.contentWidth(root.width)
        // 16:9, but never more than half the window in the normal view.
        height: root.fullScreen ? root.height : Math.min(width * 9 / 16, root.height / 2)
    }

    ListView {
        id: contentList
        objectName: "contentList"
        visible: !root.fullScreen
        anchors.top: player.bottom
        anchors.bottom: bottomBar.top
        width: parent.width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.commentsOn ? root.vm.commentList : null
        ScrollBar.vertical: ScrollBar { objectName: "contentScrollBar" }
        onContentYChanged: root.vm.changeBarBackground(contentY - originY)
        readonly property real columnWidth: PageLayout.contentWidth(width)
        readonly property real columnX: PageLayout.contentX(width)

        header: Column {
            x: contentList.columnX
            width: contentList.columnWidth
            Rectangle {
                objectName: "videoLabel"
                width: parent.width
                height: labelColumn.implicitHeight + 24
                color: "#FFFFFF"
                Column {
                    id: labelColumn
                    x: 15
                    y: 12
                    width: parent.width - 30
                    spacing: 6
                    Label {
                        objectName: "videoTitle"
                        width: parent.width
                        text: root.vm.title
                        textFormat: Text.PlainText
                        font.pixelSize: 17
                        font.bold: true
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: "#000000"
                    }
                    Label {
                        objectName: "videoArtist"
                        width: parent.width
                        text: root.vm.artist
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        elide: Text.ElideRight
                        color: "#999999"
                    }
                }
            }
            Rectangle { width: parent.width; height: 10; color: "#F5F5F5" }
            VideoAuthorBlock {
                width: parent.width
                height: implicitHeight
                vm: root.vm
                loading: controller.isLoadingDetails
            }
            Rectangle { width: parent.width; height: 10; color: "#F5F5F5" }
            CommentLabelWidget {
                visible: root.commentsOn
                width: parent.width
                height: root.commentsOn ? implicitHeight : 0
                count: root.vm.commentList.count
            }
            Column {
                objectName: "commentListSkeleton"
                visible: root.commentsOn && controller.isLoadingDetails && root.vm.commentList.count === 0
                width: parent.width
                Repeater {
                    model: 3
                    VideoCommentSkeleton { width: contentList.columnWidth }
                }
            }
        }

        delegate: CommentItemWidget {
            required property var model
            x: contentList.columnX
            width: contentList.columnWidth
            commentId: model.commentId
            text: model.text
            commenterId: model.commenterId
            commenterName: model.commenterName
            avatarUrl: model.avatarUrl
            creationDate: model.creationDate
            replyCount: model.replyCount
            replies: model.replies
            hasMoreReplies: model.hasMoreReplies
            onReplyTapped: root.vm.setReplyCommentValue(commentId, commenterId, commenterName)
            onMoreRepliesTapped: root.vm.showMoreReplies(commentId)
            onLongPressed: {
                if (root.vm.canDelete(commenterId))
                    root.vm.askDelete(commentId, false, "")
            }
            onReplyLongPressed: function(reply) {
                if (root.vm.canDelete(reply.commenterId))
                    root.vm.askDelete(reply.id, true, reply.repliedCommentId)
            }
        }
    }

    VideoBottomBar {
        id: bottomBar
        visible: !root.fullScreen
        anchors.bottom: parent.bottom
        x: PageLayout.contentX(parent.width)
        width: PageLayout.contentWidth(parent.width)
        height: root.fullScreen ? 0 : implicitHeight
        vm: root.vm
        shareAnchor: root
    }

    // The error screen replaces the page.
    Rectangle {
        objectName: "errorView"
        visible: controller.hasError
        anchors.fill: parent
        z: 10
        color: "#FFFFFF"
        BlackBar {
            id: errorBar
            onBackTapped: controller.back()
        }
        Column {
            anchors.centerIn: parent
            width: parent.width - 60
            spacing: 14
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "error_outline"
                size: 64
                color: "#E53935"
            }
            Label {
                objectName: "errorTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "视频加载失败"
                font.pixelSize: 18
                font.bold: true
                color: "#000000"
            }
            Label {
                objectName: "errorMessage"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: controller.errorMessage
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: "#666666"
            }
            Button {
                objectName: "retryButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "重试"
                onClicked: controller.retry()
            }
        }
    }
}
