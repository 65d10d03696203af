import QtQuick
import QtQuick.Controls
import Heyin

// One dialog or bottom sheet of the navigator. Its content comes from the
// entry's QML file (root item with `required property RouteEntry route`,
// sized by its implicit size); closing goes through NavigatorProxy.pop(result).
Popup {
    id: frame
    required property RouteEntry route
    required property Navigator navigator
    property Item content: null

    parent: Overlay.overlay
    modal: true
    focus: true
    dim: true
    padding: 0
    closePolicy: route.dismissible ? (Popup.CloseOnEscape | Popup.CloseOnPressOutside) : Popup.NoAutoClose

    anchors.centerIn: route.bottomSheet ? undefined : parent
    // A sheet on a wide window stops at its own width and centres.
    x: route.bottomSheet && parent ? Math.floor((parent.width - width) / 2) : 0
    y: route.bottomSheet && parent ? parent.height - height : 0
    width: !parent ? 0
         : route.bottomSheet ? PageLayout.sheetWidth(parent.width)
         : PageLayout.dialogWidth(contentHolder.implicitWidth, parent.width)
    height: Math.min(contentHolder.implicitHeight, parent ? parent.height - (route.bottomSheet ? 48 : 96) : 0)

    background: Rectangle {
        color: "#FFFFFF"
        // A dialog or sheet may ask for its own corner radius with `dialogRadius`.
        radius: frame.content && frame.content.dialogRadius !== undefined ? frame.content.dialogRadius
              : frame.route.bottomSheet ? 16 : 12
        // A sheet rounds only its top corners.
        Rectangle {
            visible: frame.route.bottomSheet
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    contentItem: Item {
        id: contentHolder
        implicitWidth: frame.content ? frame.content.implicitWidth : 0
        implicitHeight: frame.content ? frame.content.implicitHeight : 0
    }

    Connections {
        target: frame.route
        function onClosed() { frame.close() }
    }

    onClosed: {
        // Closed by Esc or an outside click: the navigator has not heard of it yet.
        if (route.open)
            navigator.dismissOverlay(route)
        destroy()
    }

    Component.onCompleted: {
        route.attachView(frame)
        const component = Qt.createComponent(route.qmlUrl)
        if (component.status === Component.Ready) {
            content = component.createObject(contentHolder, {route: route})
            if (content)
                content.anchors.fill = contentHolder
        } else {
            console.warn("overlay", route.qmlFile, component.errorString())
        }
        open()
    }
}
