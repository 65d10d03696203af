import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// The load footer of pull-up lists (a ListView's footer). Pulling the list
// past its end by `threshold` makes it "ready"; releasing then loads (state
// "loading", `load()` is called). The page reports the outcome with
// finishLoad("idle" | "noMore" | "failed"). It takes space in the list only
// while loading; while the list is pulled, it shows in the pulled area.
// Without a load function pull-up loading is off: a pull leaves it idle, as
// nobody would ever finish the load.
// A desktop listener has no pull: reaching the end of the list without a drag
// (the wheel, End, Page Down, the scroll bar) loads as a released pull does,
// one page at a time (a page that is out holds the next ask until its rows
// are in), and a list too short to scroll asks by itself.
Item {
    id: root
    property Flickable list                 // read once, when created
    property var load                       // function, or undefined
    property string loadState: "idle"       // idle, ready, loading, noMore, failed
    readonly property bool canLoad: typeof load === "function"
    property real threshold: 60
    property int completionMs: 300
    property Flickable watched: null
    readonly property real pulled: watched ? Math.max(0, watched.verticalOvershoot) : 0
    readonly property var texts: guard.footerTexts()

    width: watched ? watched.width : implicitWidth
    implicitHeight: loadState === "loading" || completion.running ? 60 : 0
    height: implicitHeight

    function finishLoad(result) {
        if (loadState !== "loading")
            return
        pendingState = result === "noMore" || result === "failed" ? result : "idle"
        completion.restart()
    }
    property string pendingState: "idle"

    function textFor(state) {
        switch (state) {
        case "loading": return texts.loading
        case "noMore": return texts.noMore
        case "failed": return texts.failed
        case "ready": return texts.readyToLoad
        default: return texts.idle
        }
    }

    // Read once the view has settled in this turn: the footer's own height
    // moves the view, and a load started from inside that change would
    // change the height again within its own binding.
    function checkScroll() { Qt.callLater(root.scrolled) }
    function scrolled() {
        if (!watched || watched.dragging || guard.contentEmpty)
            return
        if (loadState === "idle" || loadState === "failed")
            guard.viewScrolled(watched)
    }

    LoadMoreGuard {
        id: guard
        canLoadMore: root.canLoad
        hasMore: root.canLoad
        hasLoadMore: root.canLoad
        contentEmpty: root.watched && root.watched.count !== undefined ? root.watched.count === 0 : true
        onLoadMoreRequested: {
            root.loadState = "loading"
            root.load()
        }
        onFillCheckRequested: if (root.watched) guard.measureFill(root.watched)
    }

    Timer {
        id: completion
        interval: root.completionMs
        onTriggered: root.loadState = root.pendingState
    }

    Connections {
        target: root.watched
        ignoreUnknownSignals: true
        function onContentYChanged() { root.checkScroll() }
        function onAtYEndChanged() { root.checkScroll() }
        function onCountChanged() { guard.contentChanged() }
        function onModelChanged() { guard.contentChanged() }
        function onHeightChanged() { guard.viewResized() }
        function onContentHeightChanged() { guard.viewResized() }
        function onVerticalOvershootChanged() {
            if (root.loadState !== "idle" && root.loadState !== "ready" && root.loadState !== "failed")
                return
            if (!root.watched.dragging)
                return
            if (!root.canLoad) {
                if (root.loadState === "ready")
                    root.loadState = "idle"
                return
            }
            root.loadState = root.pulled >= root.threshold ? "ready" : (root.loadState === "ready" ? "idle" : root.loadState)
        }
        function onDraggingChanged() {
            if (root.watched.dragging || root.loadState !== "ready")
                return
            if (!root.canLoad) {
                root.loadState = "idle"
                return
            }
            root.loadState = "loading"
            root.load()
        }
    }

    RowLayout {
        id: row
        objectName: "footerContent"
        y: 0
        height: 60
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, root.width)
        spacing: 15
        visible: root.height > 0 || root.pulled > 0 || !root.watched

        Item {
            Layout.preferredWidth: root.loadState === "noMore" ? 0 : 20
            Layout.preferredHeight: 20
            visible: root.loadState !== "noMore"
            StrokeSpinner {
                anchors.fill: parent
                visible: root.loadState === "loading"
                running: visible
                strokeWidth: 2
                color: "#9E9E9E"
            }
            Rectangle {
                visible: root.loadState === "failed"
                anchors.fill: parent
                radius: 10
                color: "transparent"
                border.color: "#9E9E9E"
                border.width: 2
                Label { anchors.centerIn: parent; text: "!"; color: "#9E9E9E"; font.pixelSize: 13; font.bold: true }
            }
            Label {
                textFormat: Text.PlainText
                visible: root.loadState === "ready" || root.loadState === "idle"
                anchors.centerIn: parent
                text: root.loadState === "ready" ? "⟳" : "↑"
                color: "#9E9E9E"
                font.pixelSize: 18
            }
        }
        Label {
            objectName: "footerText"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: root.textFor(root.loadState)
            color: "#9E9E9E"
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
    }

    Component.onCompleted: watched = list
    Component.onDestruction: guard.detach()
}
