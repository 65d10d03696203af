import QtQuick
import QtQuick.Controls
import Heyin

// One message of the support chat: the time over a text or picture bubble,
// the avatar beside it; the listener's own messages on the right.
Item {
    id: root
    required property var message
    required property FeedChatViewModel vm
    readonly property bool own: vm.isOwn(message)
    readonly property string time: message.creationTime !== "" ? vm.formatTime(message.creationTime) : ""
    readonly property real bubbleMaxWidth: width - 100 - 15 - 50
    readonly property color primary: MyTheme.lightTheme.primary

    objectName: own ? "ownMessage" : "otherMessage"
    implicitHeight: column.implicitHeight + 15

    Column {
        id: column
        y: 10
        x: root.own ? 100 : 15
        width: root.width - 115
        spacing: 5

        Label {
            objectName: "messageTime"
            visible: root.message.creationTime !== ""
            width: parent.width
            leftPadding: root.own ? 0 : 50
            rightPadding: root.own ? 50 : 0
            horizontalAlignment: root.own ? Text.AlignRight : Text.AlignLeft
            text: root.time
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: "#9E9E9E"
        }

        Item {
            width: parent.width
            height: Math.max(40, bubble.height)

            NormalImage {
                id: avatar
                objectName: "messageAvatar"
                x: root.own ? parent.width - 40 : 0
                width: 40
                height: 40
                radius: 40
                url: root.own ? root.vm.ownAvatar : root.message.commenter.avatarFullUrl
            }

            Item {
                id: bubble
                x: root.own ? parent.width - 50 - width : 50
                width: root.message.isImage ? 180 : Math.min(naturalText.implicitWidth + 20, root.bubbleMaxWidth)
                height: root.message.isImage ? 240 : Math.max(40, textLabel.implicitHeight + 16)

                // Text bubble: rounded 8 except the corner next to the avatar.
                Rectangle {
                    visible: !root.message.isImage
                    anchors.fill: parent
                    radius: 8
                    color: root.own ? root.primary : "#FFFFFF"
                }
                Rectangle {
                    visible: !root.message.isImage
                    x: root.own ? parent.width - 8 : 0
                    width: 8
                    height: 8
                    color: root.own ? root.primary : "#FFFFFF"
                }
                // The unwrapped width of the text: a wrapping label's own implicit
                // width follows its width, which would feed back into the bubble.
                Text {
                    id: naturalText
                    visible: false
                    text: textLabel.text
                    textFormat: Text.PlainText
                    font: textLabel.font
                }
                SelectableText {
                    id: textLabel
                    objectName: "messageText"
                    visible: !root.message.isImage
                    x: 10
                    width: Math.min(naturalText.implicitWidth, root.bubbleMaxWidth - 20)
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.message.isImage ? "" : root.message.text
                    font.pixelSize: 15
                    color: root.own ? "#FFFFFF" : "#000000"
                }

                BannerImage {
                    objectName: "messagePicture"
                    visible: root.message.isImage
                    anchors.fill: parent
                    url: root.message.isImage ? root.message.text : ""
                    fit: "cover"
                    imageRadius: 8
                    TapHandler {
                        onTapped: NavigatorProxy.pushNamed("/images/preview",
                                                           {"text": root.message.text, "id": root.message.id})
                    }
                }
            }
        }
    }
}
