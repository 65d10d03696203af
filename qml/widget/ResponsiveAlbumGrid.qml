import QtQuick
import Heyin

// A fixed, non-scrolling grid of album cards whose column count follows the
// window width (3 to 7); it lives inside the page's own scrolling.
Item {
    id: root
    // albumBean values
    property var albums: []
    property int maxItems: 6
    // The window's width, not the grid's own: the sections share one layout.
    property real windowWidth: Window.window ? Window.window.width : width

    readonly property int columns: AlbumGridLayout.columns(windowWidth)
    readonly property real cardWidth: AlbumGridLayout.cardWidth(windowWidth)
    readonly property real rowHeight: AlbumGridLayout.rowHeight(windowWidth)
    readonly property int count: AlbumGridLayout.shownCount(albums ? albums.length : 0, maxItems)
    readonly property int rows: Math.ceil(count / columns)

    implicitWidth: columns * cardWidth + (columns - 1) * AlbumGridLayout.spacing
    implicitHeight: rows > 0 ? rows * rowHeight + (rows - 1) * AlbumGridLayout.spacing : 0

    Grid {
        columns: root.columns
        rowSpacing: AlbumGridLayout.spacing
        columnSpacing: AlbumGridLayout.spacing
        Repeater {
            model: root.count
            delegate: AlbumItemWidget {
                required property int index
                album: root.albums[index]
                style: AlbumItemStyle.Grid
                itemWidth: root.cardWidth
                width: root.cardWidth
                height: root.rowHeight
            }
        }
    }
}
