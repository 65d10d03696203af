import QtQuick
import QtQuick.Controls
import Heyin

// "反馈": the listener's past feedback, ten a page; the add icon opens a new one.
Page {
    id: root
    required property RouteEntry route
    objectName: "FeedbackHistoryPage"
    background: Rectangle { color: "#FAFAFA" }

    FeedbackHistoryViewModel {
        id: history
        route: root.route
    }

    header: AppTopBar {
        title: S.mineFeedbackStr
        actions: [
            ToolButton {
                objectName: "addFeedback"
                Accessible.name: "添加反馈"
                contentItem: Icon { name: "add"; size: 24; color: "#000000" }
                onClicked: history.openNewFeedback()
            }
        ]
    }

    PagedListView {
        id: list
        objectName: "feedbackList"
        anchors.fill: parent
        paged: history.feedbacks
        errorText: "加载失败，请重试"
        showErrorButton: false
        emptyIcon: "inbox"
        emptyText: "暂无反馈记录"
        showEndView: false
        delegate: FeedbackHistoryCard {
            x: ListView.view.columnX
            width: ListView.view.columnWidth
            vm: history
        }
    }
}
