import QtQuick
import QtQuick.Controls
import Heyin

// "订阅列表": the listener's programmes with their update counts; each row
// subscribes and unsubscribes in place.
Page {
    id: root
    required property RouteEntry route
    objectName: "MySubscriptionPage"
    background: Rectangle { color: "white" }

    MySubscriptionViewModel {
        id: vm
        route: root.route
    }

    header: AppTopBar {
        title: S.subscriptionListStr
    }

    PagedListView {
        id: subscriptionList
        objectName: "subscriptionList"
        anchors.fill: parent
        paged: vm.subscriptions
        loadingText: "正在加载订阅列表..."
        emptyIcon: "podcasts"
        emptyText: "暂无订阅"
        delegate: MySubscriptionRow {
            x: ListView.view.columnX
            width: ListView.view.columnWidth
            busy: vm.inProgress.indexOf(record.podcastId) >= 0
            onOpened: vm.openProgramme(recordIndex)
            onToggled: vm.toggleSubscription(recordIndex)
        }
    }
}
