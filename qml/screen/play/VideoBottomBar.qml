import QtQuick
import QtQuick.Controls
import Heyin

// The foot of the video page: the comment input with its hint row (only with
// comments enabled), the comment counter, the favourite star and share.
Rectangle {
    id: bar
    objectName: "videoBottomBar"
    required property VideoPlayingViewModel vm
    required property Item shareAnchor
    readonly property var theme: MyTheme.lightTheme
    readonly property bool commentsOn: vm.commentsEnabled

    implicitHeight: Math.max(56, input.implicitHeight + 16) + ScreenMetrics.safeAreaBottom
    color: "#FFFFFF"

    // The shadow along the top edge.
    Rectangle {
        anchors.bottom: parent.top
        width: parent.width
        height: 4
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.08) }
        }
    }

    Item {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 15
        anchors.rightMargin: 15
        anchors.bottomMargin: ScreenMetrics.safeAreaBottom

        CommentInputWidget {
            id: input
            visible: bar.commentsOn
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(bar.width / 2, content.width - 3 * 56 - 12)
            placeholder: ""
            text: bar.vm.commentController
            onTextChanged: if (text !== bar.vm.commentController) bar.vm.commentController = text
            onSend: bar.vm.sendInput()

            // The hint over the field: a tap hides it and gives the field the focus.
            Rectangle {
                objectName: "inputHint"
                visible: bar.vm.showInputHint
                anchors.fill: parent
                radius: parent.radius
                color: parent.color
                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: 14
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        asset: "images/support/ic_playing_edit.webp"
                        size: 16
                        color: "#999999"
                    }
                    Label {
                        objectName: "inputHintText"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 30
                        text: bar.vm.inputHint
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 14
                        color: "#999999"
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        bar.vm.changeShowInputHintValue()
                        input.takeFocus()
                    }
                }
            }
        }

        Row {
            id: actions
            objectName: "actionRow"
            readonly property int count: bar.commentsOn ? 3 : 2
            readonly property real free: bar.commentsOn ? content.width - input.width - 12 : content.width
            x: bar.commentsOn ? input.width + 12 : 0
            width: free
            height: parent.height
            // Evenly spaced, as many gaps as buttons plus one.
            spacing: (free - count * 44) / (count + 1)
            leftPadding: spacing

            Item {
                objectName: "commentCounter"
                visible: bar.commentsOn
                width: 44
                height: 44
                anchors.verticalCenter: parent.verticalCenter
                Icon {
                    anchors.centerIn: parent
                    asset: "images/support/ic_comment.webp"
                    size: 26
                    color: "#333333"
                }
                Rectangle {
                    objectName: "commentBadge"
                    visible: bar.vm.commentList.count > 0
                    x: parent.width - width / 2 - 6
                    y: 2
                    width: Math.max(16, badgeText.implicitWidth + 6)
                    height: 16
                    radius: 8
                    color: "#EC5555"
                    Label {
                        id: badgeText
                        objectName: "commentBadgeText"
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: bar.vm.commentList.count
                        font.pixelSize: 10
                        color: "#FFFFFF"
                    }
                }
            }
            Item {
                id: favourite
                objectName: "favouriteButton"
                width: 44
                height: 44
                anchors.verticalCenter: parent.verticalCenter
                readonly property bool busy: bar.vm.collectBusy || bar.vm.isCollectLoading
                Accessible.role: Accessible.Button
                Accessible.name: "收藏"
                StrokeSpinner {
                    visible: favourite.busy
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    strokeWidth: 2
                    color: bar.theme.primary
                }
                Icon {
                    objectName: "favouriteIcon"
                    visible: !favourite.busy
                    anchors.centerIn: parent
                    name: bar.vm.isCollected ? "star" : Icons.forAsset("images/support/ic_star_n.webp")
                    size: 28
                    color: bar.vm.isCollected ? bar.theme.primary : "#333333"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: bar.vm.toggleFavourite()
                }
            }
            Item {
                objectName: "bottomShareButton"
                width: 44
                height: 44
                anchors.verticalCenter: parent.verticalCenter
                Accessible.role: Accessible.Button
                Accessible.name: "分享"
                Icon {
                    anchors.centerIn: parent
                    asset: "images/support/ic_share_b.webp"
                    size: 26
                    color: "#333333"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: bar.vm.share(bar.shareAnchor)
                }
            }
        }
    }
}
