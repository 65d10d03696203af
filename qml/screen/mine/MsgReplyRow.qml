import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// A reply notification: its date, then a card with "评论回复", who replied
// what, and the listener's own avatar and id.
Item {
    id: root
    required property var record
    required property int recordIndex
    required property bool isLast
    property string avatar
    property string displayId
    // Who replied and what.
    property string line

    signal tapped()
    signal longPressed()

    objectName: "replyRow"
    implicitHeight: column.implicitHeight

    Column {
        id: column
        x: 15
        width: parent.width - 30
        Label {
            objectName: "replyDate"
            textFormat: Text.PlainText
            width: parent.width
            topPadding: 15
            bottomPadding: 15
            horizontalAlignment: Text.AlignHCenter
            text: AppUtils.convertTimeStrWithT(root.record.creationTime)
            color: "#9E9E9E"
            font.pixelSize: 12
        }
        Rectangle {
            width: parent.width
            height: card.implicitHeight + 30
            radius: 10
            color: "#FFFFFF"
            MouseArea {
                objectName: "replyTapArea"
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.tapped()
                onPressAndHold: root.longPressed()
            }
            ColumnLayout {
                id: card
                x: 15
                y: 15
                width: parent.width - 30
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 5
                    Icon {
                        asset: "images/mine/ic_mine_msg.webp"
                        size: 16
                        color: MyTheme.lightTheme.primary
                    }
                    Label {
                        text: "评论回复"
                        font.pixelSize: 14
                        font.bold: true
                        color: "#000000"
                        Layout.fillWidth: true
                    }
                    MsgUnreadMark { unread: !root.record.isRead }
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 0.5
                    color: "#EEEEEE"
                }
                TextHighlight {
                    objectName: "replyLine"
                    Layout.fillWidth: true
                    fullText: root.line
                    keyword: "回复"
                    normalColor: "#9E9E9E"
                    highlightColor: MyTheme.lightTheme.primary
                    font.pixelSize: 14
                }
                RowLayout {
                    Layout.topMargin: 2
                    spacing: 5
                    NormalImage {
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                        url: root.avatar
                        radius: 8
                    }
                    Label {
                        text: root.displayId
                        textFormat: Text.PlainText
                        color: "#9E9E9E"
                        font.pixelSize: 12
                    }
                }
            }
        }
    }
}
