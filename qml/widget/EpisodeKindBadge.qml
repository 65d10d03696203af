import QtQuick
import Heyin

// The small kind label of an episode row; nothing for audio and unknown.
Rectangle {
    id: root
    property int kind: 0

    readonly property var look: EpisodeKinds.badge(kind)
    readonly property bool shown: look.text !== undefined
    readonly property color tint: shown ? look.color : "transparent"

    objectName: "kindBadge"
    visible: shown
    implicitWidth: shown ? content.implicitWidth + 8 : 0
    implicitHeight: shown ? content.implicitHeight + 4 : 0
    radius: 4
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.10)

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 2
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.shown ? root.look.icon : ""
            size: 12
            color: root.tint
        }
        Text {
            objectName: "kindText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.shown ? root.look.text : ""
            textFormat: Text.PlainText
            font.pixelSize: 10
            color: root.tint
        }
    }
}
