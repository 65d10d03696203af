import QtQuick
import QtQuick.Layouts
import Heyin

// The home frame's bottom bar: a hairline over a 65-high row of four tab
// buttons around the centre play button, on the theme's surface colour.
BottomNavigationSafeArea {
    id: root
    required property var theme
    property int homeIndex: 0
    property bool loadingHistory: false

    signal tabTapped(int slot)
    signal centreTapped()

    objectName: "homeBottomBar"
    color: theme.surface

    Column {
        width: root.width

        Rectangle {
            width: parent.width
            height: 0.1
            color: "#9E9E9E"
        }

        RowLayout {
            width: parent.width
            height: 65
            spacing: 0

            HomeTabButton {
                objectName: "tabRecommend"
                Layout.fillWidth: true
                Layout.fillHeight: true
                selected: root.homeIndex === 0
                label: S.homeRecommend
                assetBase: "images/home/ic_home_rec"
                primaryColor: root.theme.primary
                onTapped: root.tabTapped(0)
            }
            HomeTabButton {
                objectName: "tabSubscription"
                Layout.fillWidth: true
                Layout.fillHeight: true
                selected: root.homeIndex === 1
                label: S.homeSubscription
                assetBase: "images/home/ic_home_sub"
                primaryColor: root.theme.primary
                onTapped: root.tabTapped(1)
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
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
                Layout.fillHeight: true
                selected: root.homeIndex === 3
                label: S.homeSort
                assetBase: "images/home/ic_home_sort"
                primaryColor: root.theme.primary
                onTapped: root.tabTapped(3)
            }
            HomeTabButton {
                objectName: "tabMe"
                Layout.fillWidth: true
                Layout.fillHeight: true
                selected: root.homeIndex === 4
                label: S.homeMe
                assetBase: "images/home/ic_home_me"
                primaryColor: root.theme.primary
                onTapped: root.tabTapped(4)
            }
        }
    }
}
