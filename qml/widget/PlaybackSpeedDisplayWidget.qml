import QtQuick
import QtQuick.Controls
import Heyin

// A playback speed drawn as the circular double-arrow speed icon with its
// text; 1.0 in the plain text colour, any other speed in the primary colour.
// Tappable when `onTap` is given.
Item {
    id: root
    property real speed: 1.0
    property real size: 48
    property var onTap
    readonly property var theme: MyTheme.lightTheme
    readonly property color iconColor: speed === 1.0 ? (theme.dark ? Qt.rgba(1, 1, 1, 0.7) : Qt.rgba(0, 0, 0, 0.87))
                                                     : theme.primary
    readonly property bool tappable: typeof onTap === "function"

    implicitWidth: Math.max(size, tappable ? 48 : 0)
    implicitHeight: implicitWidth
    Accessible.name: "播放速度 " + SpeedText.speedText(speed)

    SpeedIconWidget {
        anchors.centerIn: parent
        speed: root.speed
        size: root.size * 0.85
        iconColor: root.iconColor
        textColor: root.iconColor
    }

    ItemDelegate {
        visible: root.tappable
        anchors.centerIn: parent
        width: root.size
        height: root.size
        background: Rectangle {
            radius: root.size / 6
            color: parent.down ? Qt.rgba(0, 0, 0, 0.08) : "transparent"
            Behavior on color { ColorAnimation { duration: 200 } }
        }
        onClicked: if (root.tappable) root.onTap()
    }
}
