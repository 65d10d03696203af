import QtQuick
import QtQuick.Controls
import Heyin

// One top-level comment with its loaded replies and the "more replies" row.
// Every text is the server's and is drawn as plain text. The owner decides
// what "回复", "展开更多评论" and a long press do.
Rectangle {
    id: root
    objectName: "commentItem"
    property string commentId
    property string text
    property string commenterId
    property string commenterName
    property string avatarUrl
    property string creationDate
    property int replyCount: 0
    property var replies: []
    property bool hasMoreReplies: false
    signal replyTapped()
    signal moreRepliesTapped()
    signal longPressed()
    signal replyLongPressed(var reply)

    implicitWidth: 390
    implicitHeight: column.implicitHeight + 20 + repliesColumn.implicitHeight
    color: "#FFFFFF"

    // The comment's own part, above its replies: a hold on a reply is the
    // reply's alone (it would otherwise reach both, and the owner would ask
    // to delete the comment with every reply under it).
    Item {
        objectName: "commentHead"
        width: root.width
        height: repliesColumn.y
        HoldArea {
            onHeld: root.longPressed()
        }
    }

    NormalImage {
        id: avatar
        x: 15
        y: 10
        width: 30
        height: 30
        radius: 15
        url: root.avatarUrl
    }

    Column {
        id: column
        x: 55
        y: 10
        width: root.width - 55
        spacing: 4

        Label {
            objectName: "commenterName"
            text: root.commenterName
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: "#999999"
        }
        Label {
            objectName: "commentText"
            width: root.width - 80
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15
            font.bold: true
            color: "#000000"
        }
        Item {
            width: root.width - 70
            height: 24
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 0
                Label {
                    text: root.creationDate + " "
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: "#999999"
                }
                Label {
                    objectName: "replyAction"
                    text: S.replyStr
                    font.pixelSize: 12
                    color: "#666666"
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -6
                        onClicked: root.replyTapped()
                    }
                }
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Icon { asset: "images/support/ic_comment_small.webp"; size: 16; color: "#999999" }
                Label {
                    objectName: "replyCount"
                    textFormat: Text.PlainText
                    text: root.replyCount
                    font.pixelSize: 12
                    color: "#999999"
                }
            }
        }
    }

    Column {
        id: repliesColumn
        y: column.y + column.implicitHeight + 10
        width: root.width
        Repeater {
            model: root.replies
            delegate: ReplyCommentItemWidget {
                required property var modelData
                width: repliesColumn.width
                reply: modelData
                onLongPressed: root.replyLongPressed(modelData)
            }
        }
        Item {
            objectName: "moreRepliesRow"
            visible: root.hasMoreReplies
            width: root.width
            height: root.hasMoreReplies ? 30 : 0
            Row {
                x: 55
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Label {
                    text: S.expendMoreReplyReplyStr
                    font.pixelSize: 13
                    color: "#666666"
                }
                Icon { name: "arrow_drop_down"; size: 18; color: "#999999" }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.moreRepliesTapped()
            }
        }
    }
}
