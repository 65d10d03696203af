import QtQuick
import Heyin

// The one episode row of every episode list, in six layouts (style). The list
// gives one record (episode, playHistory or mediaItem), says whether the row is
// the current media item, and reacts to tapped() and menuAction(action); the
// row resolves what it shows through EpisodeItemValues.
Item {
    id: root

    property var episode
    property var playHistory
    property var mediaItem
    property int style: EpisodeItemStyle.List
    property bool showMoreMenu: false
    property bool isCurrent: false
    // A menu button built by the list, shown instead of the row's own.
    property Item menuButton: null
    // Inner spacing of the compact, list and history layouts.
    property var contentInsets: ({ left: 15, top: 10, right: 4, bottom: 10 })
    property bool showTimeline: false
    property string timelineDate: ""
    property bool isLast: false
    property bool showPodcastIcon: false
    property bool showPodcastName: false
    property bool showDivider: false
    property bool showUnfavoriteOption: false
    // The removal entry's label; "" means "取消收藏".
    property string unfavoriteLabel: ""
    property themeData theme: MyTheme.lightTheme

    signal tapped()
    signal menuAction(int action)

    readonly property alias values: resolved
    readonly property bool highlighted: isCurrent && style !== EpisodeItemStyle.Timeline
    readonly property bool hasDivider: showDivider && !isLast
                                       && style !== EpisodeItemStyle.Chapter
                                       && style !== EpisodeItemStyle.Timeline
    readonly property color primary: theme.primary
    readonly property alias layoutItem: layout.item

    implicitWidth: 360
    implicitHeight: (layout.item ? layout.item.implicitHeight : 0) + (hasDivider ? 0.5 : 0)

    EpisodeItemValues {
        id: resolved
        episode: root.episode
        playHistory: root.playHistory
        mediaItem: root.mediaItem
    }

    Rectangle {
        id: fill
        objectName: "highlightFill"
        visible: root.style !== EpisodeItemStyle.Timeline
        width: parent.width
        height: layout.height
        radius: root.style === EpisodeItemStyle.Compact ? 8 : 0
        color: root.highlighted ? Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.08) : "transparent"
    }

    // Taps anywhere on the row but its own buttons (the timeline card takes
    // its own taps).
    MouseArea {
        objectName: "rowTapArea"
        enabled: root.style !== EpisodeItemStyle.Timeline
        width: parent.width
        height: layout.height
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }

    HoverWash {
        visible: root.style !== EpisodeItemStyle.Timeline
        height: layout.height
        anchors.fill: undefined
        width: parent.width
        radius: fill.radius
    }

    Rectangle {
        id: bar
        objectName: "highlightBar"
        visible: root.style !== EpisodeItemStyle.Timeline
        width: 4
        height: layout.height
        color: root.highlighted ? root.primary : "transparent"
    }

    Loader {
        id: layout
        x: root.style === EpisodeItemStyle.Timeline ? 0 : 4
        width: root.width - x
        height: item ? item.implicitHeight : 0
        sourceComponent: {
            switch (root.style) {
            case EpisodeItemStyle.Compact: return compactLayout
            case EpisodeItemStyle.Search: return searchLayout
            case EpisodeItemStyle.Chapter: return chapterLayout
            case EpisodeItemStyle.History: return historyLayout
            case EpisodeItemStyle.Timeline: return timelineLayout
            default: return listLayout
            }
        }
    }

    Divider {
        objectName: "divider"
        visible: root.hasDivider
        x: 15
        y: layout.height
        width: root.width - 15
        color: "#E8E8E8"
    }

    Component { id: compactLayout; EpisodeRowCompact { row: root } }
    Component { id: listLayout; EpisodeRowList { row: root } }
    Component { id: searchLayout; EpisodeRowSearch { row: root } }
    Component { id: chapterLayout; EpisodeRowChapter { row: root } }
    Component { id: historyLayout; EpisodeRowHistory { row: root } }
    Component { id: timelineLayout; EpisodeRowTimeline { row: root } }
}
