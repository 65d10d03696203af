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
    Component.onCompleted: recordMetrics()

    StackView {
        id: pageStack
        objectName: "pageStack"
        anchors.fill: parent
        initialItem: Item {
            Label {
                anchors.centerIn: parent
                text: "禾音"
                font.pixelSize: 32
                color: window.theme.primary
            }
        }
    }

    // App-wide layers above every page and dialog: the global loader and the toast.
    GlobalLoaderOverlay { parent: Overlay.overlay }
    ToastOverlay { parent: Overlay.overlay }
}
