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

    TapHandler {
        onLongPressed: root.longPressed()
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
        Label {
            objectName: "replyText"
            width: root.width - 100
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            // "回复", two blanks, whom, two blanks, the text; only the name is grey,
            // which a plain-text label cannot colour, so the name gets its own label.
            text: S.replyStr + "  " + (root.reply.mentionName ? String(root.reply.mentionName) : "") + "  "
                  + (root.reply.text ? String(root.reply.text) : "")
            font.pixelSize: 14
            font.bold: true
            color: "#000000"
        }
        Label {
            text: (root.reply.creationDate ? String(root.reply.creationDate) : "") + "  " + S.replyStr
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: "#999999"
        }
    }
}
