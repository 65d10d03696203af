import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// Route "/": the home frame. All five slot pages are built with the frame and
// live as long as it does; only slot `homeIndex` is shown.
Page {
    id: root
    required property RouteEntry route
    objectName: "HomeParentPage"

    readonly property var theme: MyTheme.current
    readonly property alias homeState: homeState
    readonly property HomeParentViewModel viewModel: homeState.parentViewModel

    StateHomeParentPage { id: homeState }

    background: Rectangle { color: root.theme.surface }

    // One build of the frame: screen metrics and system bar style. A window
    // has no safe-area insets.
    function build() {
        homeState.recordBuild(width, height, 0, 0)
    }
    onWidthChanged: build()
    onHeightChanged: build()
    Connections {
        target: root.viewModel
        function onChanged() { root.build() }
    }
    Connections {
        target: MyTheme
        function onCurrentChanged() { root.build() }
    }

    Component.onCompleted: {
        build()
        // After the first frame, as the restore must not hold up the first paint.
        Qt.callLater(root.viewModel.startLoadPlayHistory)
    }

    // A wide window has room beside its pages rather than below them: the
    // tabs become a rail at its left edge and the pages take the rest.
    readonly property bool railed: width >= 1000

    StackLayout {
        id: slots
        objectName: "homeSlots"
        x: root.railed ? bottomBar.width : 0
        width: parent.width - x
        height: root.railed ? parent.height : parent.height - bottomBar.height
        currentIndex: root.viewModel.homeIndex

        HomeRecommendPage {
            objectName: "slot0"
            viewModel: homeState.recommendViewModel
            parentViewModel: root.viewModel
            onSlotRequested: function(index) { homeState.selectSlot(index) }
        }
        HomeSubscriptionPage {
            objectName: "slot1"
            viewModel: homeState.subscriptionViewModel
            parentViewModel: root.viewModel
        }
        NoExitsPage {
            objectName: "slot2"
            route: root.route
        }
        HomeSortPage {
            objectName: "slot3"
            viewModel: homeState.sortViewModel
        }
        HomeMePage {
            objectName: "slot4"
            viewModel: homeState.meViewModel
        }
    }

    HomeBottomBar {
        id: bottomBar
        rail: root.railed
        width: rail ? railWidth : parent.width
        height: rail ? parent.height : implicitHeight
        anchors.bottom: parent.bottom
        theme: root.theme
        homeIndex: root.viewModel.homeIndex
        loadingHistory: root.viewModel.isLoadingHistory
        onTabTapped: function(slot) { homeState.tapTab(slot) }
        onCentreTapped: homeState.openAudioPlayer()
    }
}
