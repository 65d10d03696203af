import QtQuick
import QtQuick.Controls
import Heyin

// One album as a grid card (cover with badges, name under it) or as a list
// row (small cover, name, programme, counts). A tap opens the album page.
Item {
    id: root
    property albumBean album
    property int style: AlbumItemStyle.Grid
    // The caller's own menu button (list rows); it replaces the row's own.
    property Item menuButton: null
    // Cover width of a grid card; 0 or less: a third of the screen.
    property real itemWidth: 0
    property bool showMenu: false
    property bool isLast: false

    readonly property bool grid: style === AlbumItemStyle.Grid
    readonly property real coverWidth: itemWidth > 0 ? itemWidth : (ScreenMetrics.screenWidth - 84) / 3
    readonly property string playedCount: album.playedCountStr.length > 0 ? album.playedCountStr : "0"

    implicitWidth: grid ? coverWidth : 360
    implicitHeight: grid ? coverWidth + 5 + 36 : listRow.height + (!root.isLast ? divider.height : 0)

    function open() {
        NavigatorProxy.pushNamed("/collect/recDetails", {"albumId": root.album.id})
    }

    MouseArea {
        objectName: "albumTapArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.open()
    }

    HoverWash {
        radius: root.grid ? 5 : 0
    }

    // ---- grid card ----
    Item {
        id: gridCard
        visible: root.grid
        width: root.coverWidth
        height: root.coverWidth

        SquareImage {
            url: root.album.logoFullUrl
            side: root.coverWidth
            imageRadius: 5
        }

        Rectangle {
            objectName: "episodeCountBadge"
            visible: root.album.episodeCount > 0
            x: 4
            y: parent.height - height - 4
            width: countText.implicitWidth + 8
            height: countText.implicitHeight + 4
            radius: 8
            color: Qt.rgba(0, 0, 0, 0.54)
            Label {
                id: countText
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: "共" + root.album.episodeCount + "节"
                color: "#FFFFFF"
                font.pixelSize: 8
            }
        }

        Rectangle {
            objectName: "playedCountBadge"
            x: parent.width - width - 4
            y: parent.height - height - 4
            width: playedRow.implicitWidth + 8
            height: playedRow.implicitHeight + 4
            radius: 8
            color: Qt.rgba(0, 0, 0, 0.54)
            Row {
                id: playedRow
                anchors.centerIn: parent
                spacing: 2
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    asset: "images/recommend/ic_home_listener.webp"
                    size: 8
                    color: "#FFFFFF"
                }
                Label {
                    objectName: "playedCountText"
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.playedCount
                    color: "#FFFFFF"
                    font.pixelSize: 8
                }
            }
        }

        Loader {
            active: root.grid && root.showMenu
            x: parent.width - width - 4
            y: 4
            sourceComponent: Rectangle {
                width: gridMenu.implicitWidth
                height: gridMenu.implicitHeight
                radius: 12
                color: Qt.rgba(0, 0, 0, 0.54)
                AlbumMoreMenuButton {
                    id: gridMenu
                    objectName: "ownMenuButton"
                    anchors.fill: parent
                    padding: 2
                    album: root.album
                    iconSize: 20
                    iconColor: "#FFFFFF"
                }
            }
        }
    }

    Label {
        objectName: "gridName"
        visible: root.grid
        y: root.coverWidth + 5
        width: root.coverWidth
        height: 36
        leftPadding: 2
        rightPadding: 2
        text: root.album.name
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.pixelSize: 12
        font.bold: true
        color: MyTheme.lightTheme.text
    }

    // ---- list row ----
    Item {
        id: listRow
        visible: !root.grid
        width: root.width
        height: 12 + Math.max(64, info.implicitHeight) + 12

        SquareImage {
            id: listCover
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            url: root.album.logoFullUrl
            side: 64
            imageRadius: 8
        }

        Column {
            id: info
            anchors.left: listCover.right
            anchors.leftMargin: 14
            anchors.right: trailing.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            Label {
                objectName: "listName"
                width: parent.width
                text: root.album.name
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                lineHeight: 1.3
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: MyTheme.lightTheme.text
            }

            Row {
                objectName: "programmeLine"
                visible: root.album.podcast.name.length > 0
                width: parent.width
                spacing: 4
                SquareImage {
                    visible: root.album.podcast.logoFullUrl.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    url: root.album.podcast.logoFullUrl
                    side: 16
                    imageRadius: 8
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (root.album.podcast.logoFullUrl.length > 0 ? 20 : 0)
                    text: root.album.podcast.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 14
                    color: MyTheme.lightTheme.text
                    opacity: 0.7
                }
            }

            Row {
                spacing: 0
                Label {
                    objectName: "listEpisodeCount"
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: "共" + root.album.episodeCount + "节"
                    font.pixelSize: 12
                    color: "#757575"
                }
                Item { width: 12; height: 1 }
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    asset: "images/recommend/ic_home_listener.webp"
                    size: 12
                    color: "#757575"
                }
                Item { width: 4; height: 1 }
                Label {
                    objectName: "listPlayedCount"
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.playedCount
                    font.pixelSize: 12
                    color: "#757575"
                }
            }
        }

        Item {
            id: trailing
            objectName: "trailing"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height

            Loader {
                active: !root.grid && root.menuButton === null && root.showMenu
                sourceComponent: AlbumMoreMenuButton {
                    objectName: "ownMenuButton"
                    album: root.album
                    iconSize: 20
                }
            }
        }
    }

    Divider {
        id: divider
        objectName: "albumDivider"
        visible: !root.grid && !root.isLast
        x: 98
        y: listRow.height
        width: Math.max(0, root.width - 98)
        color: MyTheme.lightTheme.outline
        opacity: 0.2
    }

    // The caller's button sits in the row's trailing slot.
    onMenuButtonChanged: placeMenuButton()
    Component.onCompleted: placeMenuButton()
    function placeMenuButton() {
        if (root.menuButton && !root.grid)
            root.menuButton.parent = trailing
    }
}
