import QtQuick
import QtQuick.Controls
import Heyin

// One category section: its name with "查看更多", then its albums in the
// responsive grid (8 cards for 8 albums or more, else 6).
Item {
    id: root
    required property StateHomeRecommendPage pageState
    property string categoryId
    property string categoryName
    property var albums: []

    implicitHeight: 15 + header.height + 10 + grid.implicitHeight + 15

    Item {
        id: header
        x: 15
        y: 15
        width: parent.width - 30
        height: 24
        Label {
            objectName: "sectionName"
            anchors.left: parent.left
            anchors.right: more.left
            anchors.verticalCenter: parent.verticalCenter
            text: root.categoryName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 17
            font.bold: true
            color: MyTheme.lightTheme.text
        }
        Label {
            id: more
            objectName: "sectionMore"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: S.homeLookMore
            font.pixelSize: 13
            color: MyTheme.lightTheme.primary
            MouseArea {
                anchors.fill: parent
                anchors.margins: -6
                cursorShape: Qt.PointingHandCursor
                onClicked: root.pageState.openLookMore(root.categoryId, root.categoryName)
            }
        }
    }

    ResponsiveAlbumGrid {
        id: grid
        objectName: "sectionGrid"
        x: 15
        y: header.y + header.height + 10
        // A width of its own: left to its implicit width, the grid's fallback
        // to its own width (before it is in a window) would feed back into it.
        width: root.width - 30
        // The sections share the page's column, whatever its width.
        windowWidth: root.width
        albums: root.albums
        maxItems: root.pageState ? root.pageState.sectionMaxItems(root.albums ? root.albums.length : 0) : 6
    }
}
