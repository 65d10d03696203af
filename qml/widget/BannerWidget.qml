import QtQuick
import Heyin

// An auto-advancing carousel of equally sized pages with page dots over its
// lower edge (or under it). It pauses while dragged, while hidden (under
// another page or tab, or its window minimised or unmapped) and while the app
// is not active, and starts a fresh period some time after a drag ends or
// when shown again. Taps outside the pages' own tap areas report the current
// page.
Item {
    id: root
    property real bannerWidth: 0
    property real bannerHeight: 0
    // A model (count or list) and the delegate that draws one page.
    property var pages: 0
    property Component pageDelegate: null
    property real dotWidth: 12
    property real dotHeight: 4
    property real dotSpacing: 4
    // Under the pages instead of over their lower edge (for pages of several
    // banners, whose middle is the gap between two), drawn in `dotColor`.
    property bool dotsBelow: false
    property color dotColor: "#FFFFFF"
    property int intervalSeconds: 3
    property int scrollDuration: 400
    readonly property alias carousel: carousel
    readonly property alias pager: pager
    signal pageTapped(int index)

    width: bannerWidth
    height: bannerHeight
    implicitWidth: bannerWidth
    implicitHeight: bannerHeight
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    BannerWidgetState {
        id: carousel
        pageCount: pager.count
        intervalSeconds: root.intervalSeconds
        scrollDuration: root.scrollDuration
        onScreen: root.visible && WindowShown.shown
        onAnimateToPage: (page, durationMs) => {
            slide.stop()
            slide.page = page
            slide.from = pager.contentItem.x
            slide.to = -(page * pager.width + pager.originX)
            slide.duration = durationMs
            slide.start()
        }
        onPageTapped: index => root.pageTapped(index)
    }

    ListView {
        id: pager
        objectName: "bannerPager"
        anchors.fill: parent
        orientation: ListView.Horizontal
        layoutDirection: Qt.LeftToRight
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true
        model: root.pages
        delegate: root.pageDelegate
        // Every page is drawn, not only those the pager counts as in view:
        // a slide moves the pages in the scene graph alone (below), and the
        // pager learns where they went only once it ends.
        displayMarginBeginning: Math.max(0, width * count)
        displayMarginEnd: Math.max(0, width * count)
        // The page whose middle is in view, as a pager reports it.
        readonly property int pageAtView: width > 0 ? Math.max(0, Math.min(count - 1,
                                                      Math.round((contentX - originX) / width))) : 0
        onPageAtViewChanged: carousel.onPageChanged(pageAtView)
        onMovementStarted: carousel.onScrollStart()
        onMovementEnded: carousel.onScrollEnd()

        TapHandler {
            onTapped: carousel.onPageClicked()
        }
    }

    // An animator: each step of a slide moves the pages' node and nothing
    // else. Animating contentX made every step a step of the QML items (the
    // pager's layout, its bindings, a hover check across the whole window)
    // besides the drawing; the pager's contentX follows its content item's
    // x when the slide ends.
    XAnimator {
        id: slide
        property int page: 0
        target: pager.contentItem
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        onFinished: carousel.onAnimationFinished()
    }
    PacedMotion {
        item: root
        running: slide.running
    }

    Row {
        objectName: "bannerDots"
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.dotsBelow ? root.height + 6 : root.height - 6 - height
        Repeater {
            model: pager.count
            delegate: Item {
                required property int index
                width: root.dotWidth + root.dotSpacing
                height: root.dotHeight
                Rectangle {
                    objectName: "bannerDot"
                    // During a slide the dots fade towards the page it goes to, in
                    // the frames the slide draws anyway (after the page changed
                    // halfway, their fade drew as many frames again on its own).
                    readonly property bool filled: index === (slide.running ? slide.page : carousel.currentPage)
                    width: root.dotWidth
                    height: root.dotHeight
                    radius: 4
                    border.width: 0.5
                    border.color: root.dotColor
                    color: "transparent"
                    // The fill fades by its opacity in the scene graph, as the
                    // slide moves: no step of it touches an item.
                    Rectangle {
                        anchors.fill: parent
                        radius: 4
                        color: root.dotColor
                        opacity: parent.filled ? 1 : 0
                        Behavior on opacity {
                            OpacityAnimator { duration: root.scrollDuration }
                        }
                    }
                }
            }
        }
    }

    Component.onCompleted: Qt.callLater(carousel.firstFrameDrawn)
    Component.onDestruction: carousel.shown = false
}
