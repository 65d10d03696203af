import QtQuick
import QtQuick.Controls
import Heyin

// Slot 0 of the home frame: the recommend tab. The search bar and the top
// tabs above a pull-to-refresh area with the banners and, on "推荐", the
// quick menu, today's card, the sections, the hot tags and their episodes;
// on a category tab the banners and its sections. The error layer covers all.
Page {
    id: root
    required property HomeRecommendViewModel viewModel
    property HomeParentViewModel parentViewModel: null
    // Asks the frame to show another slot (1 or 3).
    signal slotRequested(int index)

    readonly property bool onRecommend: viewModel.selectedTabId.length === 0

    background: Rectangle { color: "#FFFFFF" }

    StateHomeRecommendPage {
        id: recommendState
        viewModel: root.viewModel
        onSlotRequested: index => root.slotRequested(index)
    }

    Component.onCompleted: {
        recommendState.start()
        recommendState.afterBuild()
    }

    Connections {
        target: root.viewModel
        function onChanged() {
            recommendState.afterBuild()
            Qt.callLater(tabRow.scrollToSelected)
            root.noteFirstRow()
        }
    }

    // The start-up's measure of "server data on screen": logged once, when
    // the first section row is shown.
    property bool firstRowNoted: false
    function noteFirstRow() {
        if (firstRowNoted || !visible || viewModel.isInitialLoading)
            return
        if (viewModel.categoryList.length === 0 && !viewModel.hasFeaturedCategory)
            return
        firstRowNoted = true
        firstRowLog.note(scroller)
    }
    FirstDrawLog { id: firstRowLog; what: "Home: first recommend row drawn" }

    // Over the readable column on a wide window, not across all of it.
    RecommendSearchBar {
        id: searchBar
        objectName: "recommendSearchBar"
        x: PageLayout.contentX(parent.width)
        width: PageLayout.contentWidth(parent.width)
        pageState: recommendState
        msgCount: root.viewModel.msgCount
    }

    // Over the column of cards below, so the first tab starts where they do.
    RecommendTopTabs {
        id: tabRow
        objectName: "topTabs"
        anchors.top: searchBar.bottom
        x: PageLayout.wideContentX(parent.width)
        width: PageLayout.wideContentWidth(parent.width)
        height: 50
        viewModel: root.viewModel
        pageState: recommendState
    }

    Flickable {
        id: scroller
        objectName: "recommendScroller"
        anchors.top: tabRow.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: body.height
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        ScrollBar.vertical: ScrollBar { objectName: "scrollBar" }

        PullToRefresh {
            target: scroller
            onRefresh: root.viewModel.refreshDoSomething()
        }

        // The Column skips the sections that are switched off. Their sizes
        // never follow `visible`: that turns false for every child while
        // another slot is shown, and the collapsed content would throw the
        // tab's scroll position away.
        // On a wide window the cards keep to a column in the middle: the
        // grids add columns up to its width instead of growing their cards.
        Column {
            id: body
            x: PageLayout.wideContentX(scroller.width)
            width: PageLayout.wideContentWidth(scroller.width)

            // ---- the whole tab loading ----
            Item {
                objectName: "initialLoading"
                visible: root.viewModel.isInitialLoading
                width: parent.width
                height: 100 + loadingColumn.height + 100
                Column {
                    id: loadingColumn
                    anchors.centerIn: parent
                    spacing: 12
                    StrokeSpinner {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 32
                        height: 32
                        strokeWidth: 3
                        color: MyTheme.lightTheme.primary
                        running: parent.visible
                    }
                    Label { text: "正在加载数据..."; color: "#999999"; font.pixelSize: 14 }
                }
            }

            RecommendBannerArea {
                objectName: "bannerArea"
                visible: !root.viewModel.isInitialLoading
                width: parent.width
                windowWidth: body.width
                banners: root.viewModel.bannerList
                onBannerTapped: index => root.viewModel.jumpBannerPage(index)
            }

            RecommendQuickMenu {
                visible: !root.viewModel.isInitialLoading && root.onRecommend
                width: parent.width
                pageState: recommendState
                onSlotRequested: index => root.slotRequested(index)
            }

            RecommendTodayCard {
                visible: !root.viewModel.isInitialLoading && root.onRecommend
                width: parent.width
                pageState: recommendState
                viewModel: root.viewModel
            }

            // The featured section: on a category tab with the tab's featured
            // albums, on "推荐" with the featured category's own.
            RecommendSection {
                objectName: "featuredSection"
                visible: !root.viewModel.isInitialLoading && root.viewModel.hasFeaturedCategory
                         && !root.viewModel.sectionsFailed
                width: parent.width
                pageState: recommendState
                categoryId: root.viewModel.featuredCategory.category.id
                categoryName: root.viewModel.featuredCategory.category.name
                albums: root.onRecommend ? root.viewModel.featuredCategory.albums : root.viewModel.featuredAlbumList
            }

            RecommendSectionsArea {
                visible: !root.viewModel.isInitialLoading
                width: parent.width
                pageState: recommendState
                viewModel: root.viewModel
            }

            RecommendTagBlock {
                objectName: "tagBlock"
                visible: !root.viewModel.isInitialLoading && root.onRecommend
                width: parent.width
                pageState: recommendState
                viewModel: root.viewModel
            }

            RecommendTagRows {
                visible: !root.viewModel.isInitialLoading && root.onRecommend
                width: parent.width
                pageState: recommendState
                viewModel: root.viewModel
            }

            WebScrollRefresher {
                list: scroller
                watched: scroller
                canLoadMore: false
                hasMore: false
                noMoreText: ""
                emptyText: ""
                contentEmpty: false
            }
        }
    }

    RecommendErrorLayer {
        objectName: "errorLayer"
        anchors.fill: parent
        z: 20
        visible: root.viewModel.isError && !root.viewModel.isInitialLoading
        message: root.viewModel.errorMsg
        onRetry: root.viewModel.refreshDoSomething()
    }
}
