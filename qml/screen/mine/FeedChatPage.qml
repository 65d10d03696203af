import QtQuick
import QtQuick.Controls
import Heyin

// "反馈": one feedback thread as a chat with support, with an input bar for
// further text and pictures.
Page {
    id: root
    required property RouteEntry route
    objectName: "FeedChatPage"
    background: Rectangle { color: "#F4F6FA" }

    FeedChatViewModel {
        id: chat
        route: root.route
    }

    header: AppTopBar { title: "反馈" }

    // Every notification keeps the end in view once the new rows are laid out.
    Connections {
        target: chat
        function onChanged() { scrollDelay.restart() }
    }
    Timer {
        id: scrollDelay
        interval: 100
        onTriggered: {
            scrollAnimation.to = list.endY()
            scrollAnimation.restart()
        }
    }
    NumberAnimation {
        id: scrollAnimation
        objectName: "chatScrollToEnd"
        target: list
        property: "contentY"
        duration: 200
        easing.type: Easing.OutCubic
        // The end read from the view's height is a guess while rows far
        // above it are not built (rows of other heights, a picture among
        // texts): the view itself puts its last row and footer in view.
        onFinished: list.positionViewAtEnd()
    }

    ListView {
        id: list
        objectName: "chatList"
        anchors.fill: parent
        anchors.bottomMargin: ScreenMetrics.safeAreaBottom
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: chat.messages
        ScrollBar.vertical: ScrollBar {}
        // The thread keeps to a readable column in the middle.
        delegate: FeedChatBubble {
            required property var modelData
            x: PageLayout.contentX(ListView.view.width)
            width: PageLayout.contentWidth(ListView.view.width)
            message: modelData
            vm: chat
        }
        // The last bubble stays clear of the input bar.
        footer: Item { width: 1; height: chat.inputHeight + 40 }

        // A list at its end, or on its way there, stays with the end when it
        // gets shorter or taller (the window resized): the newest message is
        // not left behind the input bar.
        property real laidOutHeight: 0
        onHeightChanged: {
            const wasAtEnd = laidOutHeight > 0 && contentY + laidOutHeight >= contentHeight + originY - 1
            laidOutHeight = height
            if (scrollAnimation.running) {
                scrollAnimation.to = endY()
                scrollAnimation.restart()
            } else if (wasAtEnd) {
                contentY = endY()
            }
        }
        // The scroll position that shows the end of the thread.
        function endY() { return Math.max(0, contentHeight - height + originY) }
    }

    Rectangle {
        id: inputBar
        objectName: "chatInputBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: ScreenMetrics.safeAreaBottom
        height: inputBox.height + 30
        color: "#FFFFFF"

        // The bar spans the window; the field and its button keep to the
        // thread's readable column.
        Rectangle {
            id: inputBox
            x: PageLayout.contentX(parent.width) + 15
            y: 15
            width: PageLayout.contentWidth(parent.width) - 30 - 8 - 55
            height: chat.inputHeight
            radius: 20
            color: "#EEEEEE"

            Flickable {
                id: inputScroll
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.right: addPicture.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                contentWidth: width
                contentHeight: input.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                TextArea.flickable: TextArea {
                    id: input
                    objectName: "chatInput"
                    leftPadding: 5
                    rightPadding: 5
                    topPadding: 10
                    bottomPadding: 10
                    background: null
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font.pixelSize: 15
                    color: "#000000"
                    placeholderText: "发消息"
                    placeholderTextColor: "#9E9E9E"
                    text: chat.inputText
                    onTextChanged: if (text !== chat.inputText) chat.inputText = text
                }
            }
            Icon {
                id: addPicture
                objectName: "chatAddPicture"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                asset: "images/mine/ic_chat_add.webp"
                size: 18
                color: "#666666"
                TapHandler { onTapped: chat.showPicSelectorDialog() }
            }
        }

        Rectangle {
            id: sendButton
            objectName: "chatSend"
            anchors.left: inputBox.right
            anchors.leftMargin: 8
            anchors.verticalCenter: inputBox.verticalCenter
            width: 55
            height: 32
            radius: 16
            color: chat.inputText.length > 0 ? "#406AE1" : "#3D406AE1"
            Label {
                anchors.centerIn: parent
                text: "发布"
                textFormat: Text.PlainText
                font.pixelSize: 15
                color: "#FFFFFF"
            }
            TapHandler { onTapped: chat.send() }
        }
    }
}
