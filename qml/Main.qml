import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Heyin

ApplicationWindow {
    id: window
    title: "禾音"
    width: 1200
    height: 800
    minimumWidth: 480
    minimumHeight: 560
    visible: true

    readonly property var theme: MyTheme.lightTheme

    Material.theme: Material.Light
    Material.primary: theme.primary
    Material.accent: theme.primary
    Material.background: theme.surface
    Material.foreground: theme.text

    function recordMetrics() {
        ScreenMetrics.recordBuild(width, height, 0, 0)
    }
    onWidthChanged: recordMetrics()
    onHeightChanged: recordMetrics()

    // Navigation: the C++ navigator decides, the page stack and the overlay
    // host below mirror it.
    Navigator { id: navigator }

    // Opens a location as a page would (used by tools that drive the window).
    function openRoute(location, args) {
        NavigatorProxy.pushNamed(location, args)
    }

    StackView {
        id: pageStack
        objectName: "pageStack"
        anchors.fill: parent

        function show(entry, operation) {
            const page = push(entry.qmlUrl, {route: entry}, operation)
            if (page)
                entry.attachView(page)
        }
    }

    Connections {
        target: navigator
        function onPushed(entry) {
            pageStack.show(entry, pageStack.depth === 0 ? StackView.Immediate : StackView.PushTransition)
        }
        function onPopped(entry) { pageStack.pop() }
        function onReplaced(entry) {
            const page = pageStack.replace(null, entry.qmlUrl, {route: entry})
            if (page)
                entry.attachView(page)
        }
    }

    // Esc, Alt+Left and the mouse's back button: the page on top goes back
    // the way its own back control does (a page whose control does more than
    // one step back, such as a guarded form, says so with goBack()). Space,
    // Page Up/Down and Home/End: see WindowKeys.
    WindowKeys {
        window: window
        navigator: navigator
        pages: pageStack
        focusMark: FocusRing {}
        onBackRequested: {
            const page = pageStack.currentItem
            if (page && typeof page.goBack === "function")
                page.goBack()
            else
                NavigatorProxy.pop()
        }
    }

    RouteOverlayHost {
        anchors.fill: parent
        navigator: navigator
    }

    Component.onCompleted: {
        recordMetrics()
        navigator.start()
    }

    // App-wide layers above every page and dialog: the global loader and the toast.
    GlobalLoaderOverlay { parent: Overlay.overlay }
    ToastOverlay {
        parent: Overlay.overlay
        area: pageStack.currentItem && pageStack.currentItem.toastArea ? pageStack.currentItem.toastArea : null
    }
    SnackBarOverlay { parent: Overlay.overlay }
    SharePanel { parent: Overlay.overlay }
}
