import QtQuick
import QtQuick.Controls
import Heyin

// A favourite episode: the shared list row, slid towards its start to show a
// "删除" action that fills half the row.
SwipeDelegate {
    id: root
    required property var record
    required property int recordIndex
    required property bool isLast
    property string currentEpisodeId

    signal tapped()
    signal removeRequested()

    objectName: "collectEpisodeRow"
    padding: 0
    implicitHeight: row.implicitHeight
    background: Rectangle { color: "white" }

    contentItem: EpisodeItemWidget {
        id: row
        episode: root.record
        style: EpisodeItemStyle.List
        showMoreMenu: true
        showUnfavoriteOption: true
        showPodcastIcon: true
        showPodcastName: true
        showDivider: true
        isLast: root.isLast
        isCurrent: root.currentEpisodeId !== "" && root.currentEpisodeId === root.record.id
        onTapped: root.tapped()
        onMenuAction: action => {
            if (action === EpisodeMenuAction.Delete)
                root.removeRequested()
        }
    }

    swipe.right: Rectangle {
        objectName: "swipeDeleteAction"
        width: root.width / 2
        height: root.height
        anchors.right: parent.right
        color: MyTheme.lightTheme.error
        Column {
            anchors.centerIn: parent
            spacing: 4
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "delete"
                size: 22
                color: "#FFFFFF"
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: S.deleteStr
                color: "#FFFFFF"
                font.pixelSize: 14
            }
        }
        // The control hands clicks on its swipe items to this attached signal.
        SwipeDelegate.onClicked: {
            root.swipe.close()
            root.removeRequested()
        }
    }
}
