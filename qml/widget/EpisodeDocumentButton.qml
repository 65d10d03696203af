import QtQuick
import QtQuick.Controls
import Heyin

// Opens the episode's attachments. It takes its own clicks, so the row's tap
// does not run underneath it.
Rectangle {
    id: root
    property var episode
    property color primary: MyTheme.lightTheme.primary

    objectName: "documentButton"
    implicitWidth: 26
    implicitHeight: 26
    radius: 6
    color: Qt.rgba(primary.r, primary.g, primary.b, 0.15)
    border.width: 0.5
    border.color: Qt.rgba(primary.r, primary.g, primary.b, 0.30)

    Icon {
        anchors.centerIn: parent
        name: "description"
        size: 18
        color: root.primary
    }

    MouseArea {
        objectName: "documentButtonArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            if (root.episode !== undefined && root.episode !== null)
                DocumentUtils.openEpisodeDocuments(root.episode)
        }
    }
}
