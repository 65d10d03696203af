import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Heyin

// The recommend tab's banners, laid out by the window's width and
// orientation (not the area's own width): one banner per carousel page, or
// several side by side, still or paged in groups. bannerTapped carries the
// banner's index in `banners`.
Item {
    id: root
    // bannerBean values
    property var banners: []
    property real windowWidth: Window.window ? Window.window.width : width
    property bool landscape: Window.window ? Window.window.width > Window.window.height : false
    // The page colour behind the carousel's rounded corners.
    property color backgroundColor: "#FFFFFF"
    signal bannerTapped(int index)

    readonly property int count: banners ? banners.length : 0
    readonly property var layout: BannerLayout.compute(count, windowWidth, landscape)
    readonly property bool single: layout.mode === 1
    readonly property bool multiple: layout.mode === 2

    // Rows can outlive a shorter list for a moment while the layout changes.
    function urlAt(index) {
        return index >= 0 && index < count ? banners[index].imageFullUrl : ""
    }

    implicitWidth: windowWidth
    implicitHeight: single ? layout.bannerHeight + 30 : multiple ? layout.itemHeight + 30 : 0

    // ---- one banner per page ----
    Loader {
        active: root.single
        anchors.horizontalCenter: parent.horizontalCenter
        y: 15
        sourceComponent: Item {
            width: root.layout.bannerWidth
            height: root.layout.bannerHeight
            BannerWidget {
                objectName: "singleCarousel"
                bannerWidth: root.layout.bannerWidth
                bannerHeight: root.layout.bannerHeight
                pages: root.count
                pageDelegate: BannerImage {
                    required property int index
                    requestedWidth: root.layout.bannerWidth
                    height: root.layout.bannerHeight
                    url: root.urlAt(index)
                }
                dotWidth: root.layout.dotWidth
                dotHeight: 4
                dotSpacing: 4
                intervalSeconds: 3
                scrollDuration: 400
                onPageTapped: index => root.bannerTapped(index)
            }
            CornerMask {
                anchors.fill: parent
                radius: root.layout.radius
                color: root.backgroundColor
            }
        }
    }

    // ---- several side by side ----
    Component {
        id: bannerItem
        Item {
            id: cell
            property int bannerIndex: 0
            width: root.layout.itemWidth
            height: root.layout.itemHeight
            RectangularGlow {
                anchors.fill: parent
                anchors.topMargin: 2
                glowRadius: 4
                spread: 0.1
                cornerRadius: root.layout.radius + 4
                color: "#22000000"
            }
            BannerImage {
                objectName: "bannerItem"
                requestedWidth: cell.width
                height: cell.height
                imageRadius: root.layout.radius
                url: root.urlAt(cell.bannerIndex)
            }
            Ripple {
                anchors.fill: parent
                clipRadius: root.layout.radius
                pressed: tap.pressed
                active: tap.pressed || tap.containsMouse
                anchor: cell
                color: Material.rippleColor
            }
            MouseArea {
                id: tap
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.bannerTapped(cell.bannerIndex)
            }
        }
    }

    Loader {
        active: root.multiple && !root.layout.paged
        anchors.horizontalCenter: parent.horizontalCenter
        y: 15
        sourceComponent: Row {
            objectName: "staticBannerRow"
            spacing: root.layout.gap
            Repeater {
                model: root.count
                delegate: Loader {
                    required property int index
                    sourceComponent: bannerItem
                    onLoaded: item.bannerIndex = index
                }
            }
        }
    }

    Loader {
        active: root.multiple && root.layout.paged
        x: 15
        y: 15
        sourceComponent: BannerWidget {
            objectName: "groupCarousel"
            readonly property var groups: root.layout.groups
            bannerWidth: root.windowWidth - 30
            bannerHeight: root.layout.itemHeight
            pages: groups.length
            pageDelegate: Item {
                id: groupPage
                required property int index
                readonly property var group: root.layout.groups[index]
                width: root.windowWidth - 30
                height: root.layout.itemHeight
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: root.layout.gap
                    Repeater {
                        model: groupPage.group
                        delegate: Loader {
                            required property int modelData
                            sourceComponent: bannerItem
                            onLoaded: item.bannerIndex = modelData
                        }
                    }
                }
            }
            dotWidth: 12
            dotHeight: 3
            dotSpacing: 6
            // Under the group, in the area's margin: over it they sat on the
            // gap between two banners.
            dotsBelow: true
            dotColor: "#BDBDBD"
            intervalSeconds: 8
            scrollDuration: 500
            // A tap beside the items opens the group's first banner.
            onPageTapped: index => {
                if (index < groups.length)
                    root.bannerTapped(groups[index][0])
            }
        }
    }
}
