import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// The search start page: keyword box, "节目分类", hot tags and the search
// history. Every search opens the episode and collection search.
Page {
    id: root
    required property RouteEntry route
    objectName: "SearchMainPage"
    background: Rectangle { color: "white" }

    SearchMainViewModel {
        id: vm
        route: root.route
    }

    // Typing right away searches: the keyword field takes the keys once the
    // page is up (WindowKeys gives it the focus).
    readonly property Item typingField: searchBar.field

    function search(keyword) {
        NavigatorProxy.pushNamed("/search/programCollection", {"Filter": keyword})
    }

    ColumnLayout {
        // One readable column in the middle, the page's background beyond it.
        x: PageLayout.contentX(parent.width)
        width: PageLayout.contentWidth(parent.width)
        height: parent.height
        spacing: 0

        Item { Layout.preferredHeight: ScreenMetrics.safeAreaTop }

        SearchBar {
            id: searchBar
            Layout.fillWidth: true
            Layout.preferredHeight: 100
            text: vm.keyword
            onTextChanged: vm.keyword = text
            onSubmitted: root.search(vm.keyword)
            onCleared: vm.cleanInputKeyword()
            onCancelled: NavigatorProxy.pop()
        }

        ItemDelegate {
            objectName: "categoryRow"
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            leftPadding: 15
            rightPadding: 15
            contentItem: RowLayout {
                spacing: 8
                Icon {
                    asset: "images/support/ic_program_obj.webp"
                    size: 16
                    color: MyTheme.lightTheme.primary
                }
                Label {
                    Layout.fillWidth: true
                    text: "节目分类"
                    color: MyTheme.lightTheme.primary
                    font.pixelSize: 15
                }
                Icon {
                    name: "chevron_right"
                    size: 20
                    color: "#9E9E9E"
                }
            }
            onClicked: NavigatorProxy.pop(true)
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: "#EEEEEE"
        }

        Label {
            Layout.fillWidth: true
            Layout.leftMargin: 15
            Layout.topMargin: 15
            Layout.bottomMargin: 12
            text: "热门标签"
            font.pixelSize: 16
            font.bold: true
        }
        Flow {
            id: chips
            objectName: "hotTags"
            Layout.fillWidth: true
            Layout.leftMargin: 15
            Layout.rightMargin: 15
            spacing: 12
            Repeater {
                model: vm.hotTags
                // 3 more below each chip make the 15 between lines.
                delegate: Item {
                    required property var modelData
                    objectName: "hotTagChip"
                    width: chip.width
                    height: chip.height + 3
                    Rectangle {
                        id: chip
                        width: chipText.implicitWidth + 24
                        height: 30
                        radius: 15
                        color: "transparent"
                        border.color: "#E0E0E0"
                        border.width: 1
                        Label {
                            id: chipText
                            anchors.centerIn: parent
                            text: modelData.name
                            textFormat: Text.PlainText
                            color: "#757575"
                            font.pixelSize: 13
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: root.search(modelData.name)
                        }
                    }
                }
            }
        }

        Label {
            Layout.fillWidth: true
            Layout.leftMargin: 15
            Layout.topMargin: 20
            Layout.bottomMargin: 4
            text: "搜索历史"
            font.pixelSize: 16
            font.bold: true
        }
        ListView {
            id: historyList
            objectName: "historyList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: vm.history
            delegate: Item {
                id: row
                required property var modelData
                required property int index
                objectName: "historyRow"
                width: ListView.view.width
                height: 45
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.search(row.modelData.keyword)
                }
                Label {
                    anchors.left: parent.left
                    anchors.leftMargin: 15
                    anchors.right: remove.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.keyword
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    color: "#424242"
                }
                ToolButton {
                    id: remove
                    objectName: "deleteHistory"
                    anchors.right: parent.right
                    anchors.rightMargin: 5
                    anchors.verticalCenter: parent.verticalCenter
                    width: 45
                    height: 45
                    contentItem: Item {
                        Icon {
                            anchors.centerIn: parent
                            name: "close"
                            size: 16
                            color: "#BDBDBD"
                        }
                    }
                    onClicked: vm.deleteSearchHistory(row.index)
                }
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 15
                    anchors.bottom: parent.bottom
                    height: 1
                    color: "#EEEEEE"
                }
            }
        }
    }
}
