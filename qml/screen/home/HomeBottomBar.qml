import QtQuick
import QtQuick.Layouts
import Heyin

// The home frame's navigation: on a phone-sized window a bottom bar, a
// hairline over a 65-high row of four tab buttons around the centre play
// button; on a wide window (`rail`) the same five, in the same order, as a
// rail down the window's left edge. One set of buttons for both, so the play
// button keeps its cover's angle when the window crosses the width.
BottomNavigationSafeArea {
    id: root
    required property var theme
    property int homeIndex: 0
    property bool loadingHistory: false
    property bool rail: false
    readonly property real railWidth: 80

    signal tabTapped(int slot)
    signal centreTapped()

    objectName: rail ? "homeNavRail" : "homeBottomBar"
    color: theme.surface

    Column {
        width: root.width
        topPadding: root.rail ? 16 : 0

        Rectangle {
            visible: !root.rail
            width: parent.width
            height: 0.1
            color: "#9E9E9E"
        }

        GridLayout {
            width: parent.width
            height: root.rail ? implicitHeight : 65
            columns: root.rail ? 1 : 5
            rowSpacing: 8
            columnSpacing: 0

            HomeTabButton {
                objectName: "tabRecommend"
                Layout.fillWidth: true
                Layout.fillHeight: !root.rail
                Layout.preferredHeight: root.rail ? 64 : -1
                selected: root.homeIndex === 0
                label: S.homeRecommend
                assetBase: "images/home/ic_home_rec"
                primaryColor: root.theme.primary
                onTapped: root.tabTapped(0)
            }
            HomeTabButton {
                objectName: "tabSubscription"
                Layout.fillWidth: true
                Layout.fillHeight: !root.rail
                Layout.preferredHeight: root.rail ? 64 : -1
                selected: root.homeIndex === 1
                label: S.homeSubscription
                assetBase: "images/home/ic_home_sub"
                primaryColor: root.theme.primary
                onTapped: root.tabTapped(1)
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: !root.rail
                Layout.preferredHeight: root.rail ? 64 : -1
                HomePlayButton {
                    anchors.centerIn: parent
                    primaryColor: root.theme.primary
                    loadingHistory: root.loadingHistory
                    onTapped: root.centreTapped()
                }
            }
            HomeTabButton {
                objectName: "tabSort"
                Layout.fillWidth: true
                Layout.fillHeight: !root.rail
                Layout.preferredHeight: root.rail ? 64 : -1
                selected: root.homeIndex === 3
                label: S.homeSort
                assetBase: "images/home/ic_home_sort"
                primaryColor: root.theme.primary
                onTapped: root.tabTapped(3)
            }
            HomeTabButton {
                objectName: "tabMe"
                Layout.fillWidth: true
                Layout.fillHeight: !root.rail
                Layout.preferredHeight: root.rail ? 64 : -1
                selected: root.homeIndex === 4
                label: S.homeMe
                assetBase: "images/home/ic_home_me"
                primaryColor: root.theme.primary
                onTapped: root.tabTapped(4)
            }
        }
    }

    // The rail's edge towards the content (no height in the bar: the bar's
    // height follows what it holds).
    Rectangle {
        visible: root.rail
        x: root.width - width
        y: -parent.y
        width: 1
        height: root.rail ? root.height : 0
        color: "#E0E0E0"
    }
}
