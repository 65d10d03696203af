import QtQuick
import Heyin

// The one toast: centred (on the page's toast area when it has one), dark grey, white 14 px text, about two seconds.
// Takes no input.
Item {
    id: root
    anchors.fill: parent
    z: 10001
    // Not a target for the pointer at all: a layer above a modal sheet that
    // the pointer finds first makes the sheet's overlay take the wheel as
    // meant for what the sheet blocks, and the sheet's wheels never turn.
    enabled: false
    // Where the page on top wants its toasts: an item with no control on it
    // (the player's cover, whose timer and speed buttons sit in the window's
    // middle). Without one, or with it scrolled out of sight, the window's middle.
    property Item area: null

    // Placed as each toast comes, not bound: the area moves with its list.
    function place() {
        let centre = Qt.point(width / 2, height / 2)
        if (area && area.visible) {
            const c = area.mapToItem(root, area.width / 2, area.height / 2)
            const margin = toast.height / 2 + 16
            if (c.y >= margin && c.y <= height - margin && c.x >= 0 && c.x <= width)
                centre = c
        }
        toast.x = Math.round(centre.x - toast.width / 2)
        toast.y = Math.round(centre.y - toast.height / 2)
    }
    Connections {
        target: ToastHost
        function onChanged() { if (ToastHost.showing) root.place() }
    }
    onWidthChanged: place()
    onHeightChanged: place()

    Rectangle {
        id: toast
        objectName: "toastBox"
        width: Math.min(label.implicitWidth + 32, root.width - 48)
        height: label.implicitHeight + 20
        onWidthChanged: root.place()
        onHeightChanged: root.place()
        radius: 8
        color: "#424242"
        opacity: ToastHost.showing ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }

        Text {
            id: label
            objectName: "toastText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, root.width - 80)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: ToastHost.text
            color: "white"
            font.pixelSize: 14
        }
    }
}
