import QtQuick
import Heyin

// Its child on a coloured background and, only when the window has a bottom
// inset, a filler of that height in the same colour.
Rectangle {
    id: root
    default property alias content: holder.data
    readonly property real bottomInset: ScreenMetrics.safeAreaBottom

    implicitWidth: holder.childrenRect.width
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        Item {
            id: holder
            width: parent.width
            height: childrenRect.height
        }
        Rectangle {
            objectName: "safeAreaFiller"
            visible: root.bottomInset > 0
            width: parent.width
            height: root.bottomInset
            color: root.color
        }
    }
}
