import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// "消息列表": unread support (feedback) and reply notifications in two tabs
// with their unread counts. Both lists load at once and keep their rows and
// positions; only the selected one shows.
Page {
    id: root
    required property RouteEntry route
    objectName: "MyMsgPage"
    readonly property color primary: AppUtils.textColor(true)
    background: Rectangle { color: "#F5F5F5" }

    MyMsgViewModel {
        id: vm
        route: root.route
    }

    header: Column {
        width: root.width
        AppTopBar {
            width: parent.width
            title: S.msgListStr
            actions: [
                ToolButton {
                    objectName: "deleteAllAction"
                    width: 48
                    onClicked: vm.deleteAll()
                    contentItem: Icon {
                        name: "delete_outline"
                        size: 22
                        color: "#424242"
                    }
                }
            ]
        }
        Rectangle {
            width: parent.width
            height: 48
            color: AppUtils.bgColor()
            // The two tabs over the readable column the lists use, not
            // spread to the window's quarters on a wide window.
            Row {
                x: PageLayout.contentX(parent.width)
                width: PageLayout.contentWidth(parent.width)
                height: parent.height
                // Two tabs whose texts follow the counts: a new count must not
                // make the buttons anew (a press or the keyboard focus on one
                // would go with it).
                Repeater {
                    model: 2
                    AbstractButton {
                        id: tab
                        required property int index
                        readonly property string label: index === 0 ? "反馈(" + vm.feedbackCount + ")"
                                                                        : "回复(" + vm.replyCount + ")"
                        readonly property bool selected: vm.checkedTabIndex === index
                        objectName: "msgTab" + index
                        width: PageLayout.contentWidth(root.width) / 2
                        height: 48
                        text: label
                        onClicked: vm.changeCheckedTabIndexValue(index)
                        contentItem: Item {
                            Label {
                                id: tabText
                                objectName: "msgTabText"
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                text: tab.label
                                font.pixelSize: 15
                                font.bold: tab.selected
                                color: tab.selected ? root.primary : AppUtils.textColor(false)
                            }
                            Rectangle {
                                visible: tab.selected
                                anchors.horizontalCenter: parent.horizontalCenter
                                anchors.top: tabText.bottom
                                anchors.topMargin: 4
                                width: 20
                                height: 4
                                radius: 2
                                color: root.primary
                            }
                        }
                    }
                }
            }
        }
    }

    StackLayout {
        anchors.fill: parent
        currentIndex: vm.checkedTabIndex

        PagedListView {
            id: feedbackList
            objectName: "feedbackList"
            paged: vm.feedbacks
            loadingText: "正在加载反馈..."
            emptyIcon: "mark_email_read"
            emptyText: "暂无未读反馈消息"
            emptyPromptText: "您可以在\"我的-反馈\"中查看历史反馈记录"
            emptyExtra: Component {
                Button {
                    objectName: "feedbackHistoryButton"
                    flat: true
                    onClicked: vm.openFeedbackHistory()
                    contentItem: Row {
                        spacing: 4
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "history"
                            size: 18
                            color: root.primary
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "查看反馈历史"
                            font.pixelSize: 14
                            color: root.primary
                        }
                    }
                    background: Item {}
                }
            }
            delegate: MsgFeedbackRow {
                x: ListView.view.columnX
                width: ListView.view.columnWidth
                line: vm.commentLine(record, ": ")
                tags: vm.feedbackTags(record)
                onTapped: vm.tapFeedback(recordIndex)
                onLongPressed: vm.showDeleteTipsDialog(true, recordIndex)
            }
        }

        PagedListView {
            id: replyList
            objectName: "replyList"
            paged: vm.replies
            loadingText: "正在加载消息..."
            emptyIcon: "mark_chat_read"
            emptyText: "暂无未读回复消息"
            emptyPromptText: "已读消息不再显示在此列表中"
            delegate: MsgReplyRow {
                x: ListView.view.columnX
                width: ListView.view.columnWidth
                avatar: vm.avatar
                displayId: vm.displayId
                line: vm.commentLine(record, " 回复: ")
                onTapped: vm.tapReply(recordIndex)
                onLongPressed: vm.showDeleteTipsDialog(false, recordIndex)
            }
        }
    }
}
