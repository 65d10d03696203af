import QtQuick
import QtQuick.Controls
import Heyin

// One reply under a comment: who replied, to whom, the text and the date.
Item {
    id: root
    objectName: "replyItem"
    // {id, text, commenterId, commenterName, avatarUrl, mentionName, creationDate, repliedCommentId}
    property var reply: ({})
    signal longPressed()

    implicitHeight: column.implicitHeight + 20

    HoldArea {
        onHeld: root.longPressed()
    }

    Column {
        id: column
        x: 55
        y: 10
        width: root.width - 70
        spacing: 4
        Row {
            spacing: 6
            NormalImage {
                width: 20
                height: 20
                radius: 10
                url: root.reply.avatarUrl ? String(root.reply.avatarUrl) : ""
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: root.reply.commenterName ? String(root.reply.commenterName) : ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: "#999999"
            }
        }
        // "回复", two blanks, whom (grey), two blanks, the text. Plain-text
        // labels cannot colour one word, so each part is a label of its own;
        // a text too long for the rest of the line starts on the next one.
        Flow {
            objectName: "replyLine"
            width: root.width - 100
            spacing: 8 // two blanks
            Label {
                objectName: "replyWord"
                text: S.replyStr
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.bold: true
                color: "#000000"
            }
            Label {
                objectName: "mentionName"
                text: root.reply.mentionName ? String(root.reply.mentionName) : ""
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: "#999999"
            }
            Label {
                objectName: "replyText"
                width: Math.min(implicitWidth, parent.width)
                text: root.reply.text ? String(root.reply.text) : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 14
                font.bold: true
                color: "#000000"
            }
        }
        Label {
            text: (root.reply.creationDate ? String(root.reply.creationDate) : "") + "  " + S.replyStr
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: "#999999"
        }
    }
}
