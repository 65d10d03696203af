import QtQuick
import QtQuick.Controls
import Heyin

// The full-screen audio player: head, programme and comments in one list,
// the action bar at the bottom, the app bar that fades in as the list scrolls,
// the album-loading capsule and the loading-error banner.
Page {
    id: root
    objectName: "audioPlayingPage"
    required property RouteEntry route
    readonly property var theme: MyTheme.lightTheme
    readonly property bool landscape: width > height
    readonly property bool commentsOn: vm.commentsEnabled
    property alias pageState: controller
    readonly property AudioPlayingViewModel vm: controller.viewModel
    // Toasts (收藏成功, the mode and the timer) show on the cover, clear of
    // the timer and speed buttons in the window's middle.
    readonly property Item toastArea: contentList.headerItem ? contentList.headerItem.coverArea : null

    background: Rectangle { color: "#F5F5F5" }

    AudioPlayingPageState {
        id: controller
        route: root.route
    }

    Column {
        anchors.fill: parent

        // The list starts under the top bar: scrolled, nothing of it shows
        // through the bar, and its scroll bar runs beside the list alone.
        Item {
            width: parent.width
            height: appBar.height
        }

        ListView {
            id: contentList
            objectName: "contentList"
            width: parent.width
            height: parent.height - appBar.height - actionBar.height
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            model: root.commentsOn ? root.vm.commentList : null
            ScrollBar.vertical: ScrollBar { objectName: "contentScrollBar" }
            // The head is the header and grows as the answers arrive (title,
            // description, the cover, the comment label); a taller header
            // moves the top (originY) up under a content position that stays,
            // which slid the head up under the bar. A list shown at its top
            // stays there while the listener has not moved it away. The view
            // lays a grown header out in steps (its origin, then its content
            // position, before or after the header's own height change): the
            // steps of one layout are not the listener's, and the pin comes
            // once they are over. A layout the header did not start (End, a
            // wheel, rows laid out during a scroll) pins nothing.
            property bool leftTop: false
            property bool layingOut: false
            property bool headerGrew: false
            function laidOut() {
                if (!layingOut)
                    Qt.callLater(settle)
                layingOut = true
            }
            function settle() {
                if (headerGrew && !leftTop && !moving && contentY !== originY)
                    contentY = originY
                leftTop = contentY - originY > 0.5
                headerGrew = false
                layingOut = false
            }
            function headerResized() {
                headerGrew = true
                laidOut()
            }
            onContentYChanged: {
                if (!layingOut)
                    leftTop = contentY - originY > 0.5
                root.vm.changeBarBackground(contentY - originY)
            }
            onOriginYChanged: {
                laidOut()
                root.vm.changeBarBackground(contentY - originY)
            }
            // The head, comments and footer share one readable column in the middle.
            readonly property real columnWidth: PageLayout.contentWidth(width)
            readonly property real columnX: PageLayout.contentX(width)

            header: Column {
                readonly property Item coverArea: playerHead.coverArea
                x: contentList.columnX
                width: contentList.columnWidth
                onHeightChanged: contentList.headerResized()
                AudioPlayerHead {
                    id: playerHead
                    width: parent.width
                    height: implicitHeight
                    vm: root.vm
                    pageState: controller
                    screenWidth: root.width
                    screenHeight: root.height
                }
                Rectangle { width: parent.width; height: 15; color: "#F5F5F5" }
                AudioProgrammeBlock {
                    width: parent.width
                    vm: root.vm
                }
                Rectangle { width: parent.width; height: 15; color: "#F5F5F5" }
                // In place of the comments while the programme could not be asked.
                Item {
                    objectName: "loadFailedArea"
                    width: parent.width
                    height: 160
                    visible: root.vm.loadFailed
                    LoadErrorView {
                        anchors.centerIn: parent
                        onRetry: root.vm.retryLoad()
                    }
                }
                CommentLabelWidget {
                    visible: root.commentsOn
                    width: parent.width
                    height: root.commentsOn ? implicitHeight : 0
                    count: root.vm.commentList.count
                }
            }

            delegate: CommentItemWidget {
                id: commentRow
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
                    if (root.vm.canDelete(commenterId, false))
                        root.vm.askDelete(commentId, false, "")
                }
                onReplyLongPressed: function(reply) {
                    if (root.vm.canDelete(reply.commenterId, true))
                        root.vm.askDelete(reply.id, true, reply.repliedCommentId)
                }
            }

            footer: CustomClassicFooter {
                id: footer
                list: contentList
                load: root.vm.hasMoreComments ? function() {
                    root.vm.loadMore()
                    loadDone.restart()
                } : undefined
                Timer {
                    id: loadDone
                    interval: 3000
                    onTriggered: footer.finishLoad("idle")
                }
            }
        }

        // The bottom action bar.
        Rectangle {
            id: actionBar
            objectName: "actionBar"
            width: parent.width
            height: Math.max(56, input.implicitHeight + 16) + ScreenMetrics.safeAreaBottom
            color: "#FFFFFF"
            readonly property real sideInset: root.landscape ? 60 : (root.width > 360 ? 15 : 2)
            readonly property real gap: root.width > 360 ? 12 : 2

            // The input and its buttons keep to the readable column of the
            // list above; the bar's white runs across the window.
            Row {
                id: actionRow
                x: root.commentsOn ? PageLayout.contentX(parent.width) + actionBar.sideInset : (parent.width - width) / 2
                width: root.commentsOn ? PageLayout.contentWidth(parent.width) - 2 * actionBar.sideInset : implicitWidth
                height: parent.height - ScreenMetrics.safeAreaBottom
                spacing: 0

                CommentInputWidget {
                    id: input
                    visible: root.commentsOn
                    width: root.commentsOn ? actionRow.width - favourite.width - download.width - 24 - 2 * actionBar.gap : 0
                    anchors.verticalCenter: parent.verticalCenter
                    placeholder: root.vm.inputHint
                    text: root.vm.commentController
                    onTextChanged: if (text !== root.vm.commentController) root.vm.commentController = text
                    onSend: root.vm.sendInput()
                }
                Item { visible: root.commentsOn; width: actionBar.gap; height: 1 }
                Item {
                    id: favourite
                    objectName: "favouriteButton"
                    enabled: root.vm.hasEpisode
                    opacity: enabled ? 1 : 0.4
                    width: 44
                    height: 44
                    anchors.verticalCenter: parent.verticalCenter
                    readonly property bool busy: root.vm.isCollecting || root.vm.isCollectLoading
                    Accessible.role: Accessible.Button
                    Accessible.name: "收藏"
                    StrokeSpinner {
                        visible: favourite.busy
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        strokeWidth: 2
                        color: root.theme.primary
                    }
                    Icon {
                        objectName: "favouriteIcon"
                        visible: !favourite.busy
                        anchors.centerIn: parent
                        name: root.vm.isCollected ? "star" : Icons.forAsset("images/support/ic_star_n.webp")
                        size: root.width > 360 ? 28 : 24
                        color: root.vm.isCollected ? root.theme.primary : "#333333"
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: !favourite.busy
                        onClicked: root.vm.toggleFavourite()
                    }
                }
                Item { width: 24; height: 1 }
                Item {
                    id: download
                    objectName: "downloadButton"
                    enabled: root.vm.hasEpisode
                    opacity: enabled ? 1 : 0.4
                    width: 44
                    height: 44
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.role: Accessible.Button
                    Accessible.name: "下载"
                    Icon {
                        objectName: "downloadIcon"
                        anchors.centerIn: parent
                        asset: root.vm.downloadIconPath
                        size: root.width > 360 ? 32 : 26
                        color: "#333333"
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.vm.addDownloadTask()
                    }
                }
                Item { visible: root.commentsOn; width: actionBar.gap; height: 1 }
            }
        }
    }

    // The app bar above the contentList, white as the head's top.
    Rectangle {
        id: appBar
        objectName: "appBar"
        width: parent.width
        height: ScreenMetrics.safeAreaTop + 48
        color: "#FFFFFF"

        IosBackButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
        }
        Item {
            id: shareButton
            objectName: "shareButton"
            enabled: root.vm.hasEpisode
            opacity: enabled ? 1 : 0.4
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: 48
            height: 48
            Accessible.role: Accessible.Button
            Accessible.name: "分享"
            StrokeSpinner {
                visible: root.vm.isSharing
                anchors.centerIn: parent
                width: 20
                height: 20
                strokeWidth: 2
                color: root.theme.primary
            }
            Icon {
                visible: !root.vm.isSharing
                anchors.centerIn: parent
                asset: root.theme.dark ? "images/support/ic_share_w.webp" : "images/support/ic_share_b.webp"
                size: 24
                color: "#000000"
            }
            MouseArea {
                anchors.fill: parent
                enabled: !root.vm.isSharing
                onClicked: root.vm.share(shareButton)
            }
        }
    }

    // The album-loading capsule.
    Rectangle {
        objectName: "albumLoadingCapsule"
        visible: controller.isLoadingAlbum
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height - 100 - height
        width: capsuleRow.implicitWidth + 32
        height: 40
        radius: 20
        color: Qt.rgba(0, 0, 0, 0.8)
        Row {
            id: capsuleRow
            anchors.centerIn: parent
            spacing: 8
            StrokeSpinner { width: 16; height: 16; strokeWidth: 2; color: "white"; anchors.verticalCenter: parent.verticalCenter }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: "正在加载专辑播放列表..."
                color: "white"
                font.pixelSize: 14
            }
        }
    }

    // The loading-error banner: slides from below the edge to 120 px above it.
    AudioErrorToastWidget {
        id: banner
        readonly property bool shown: controller.loadingError !== null && controller.loadingError !== undefined
        x: 16
        width: parent.width - 32
        error: shown ? controller.loadingError : ({title: "", message: ""})
        y: shown ? parent.height - 120 - height : parent.height + 100
        opacity: 0
        visible: opacity > 0
        Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
        // Fades in; a cleared error leaves at once.
        NumberAnimation { id: fadeIn; target: banner; property: "opacity"; from: 0; to: 1; duration: 200 }
        function follow() {
            if (shown) {
                if (opacity < 1 && !fadeIn.running)
                    fadeIn.restart()
            } else {
                fadeIn.stop()
                opacity = 0
            }
        }
        onShownChanged: follow()
        Component.onCompleted: follow()
        onRetry: controller.retryLoading()
        onClose: controller.closeLoadingError()
    }
}
