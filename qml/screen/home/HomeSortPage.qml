import QtQuick
import QtQuick.Controls
import Heyin

// Slot 3 of the home frame: the category tab. A search pill, the category
// column ("推荐节目" first) and a paged grid of the selected category's
// programmes.
Page {
    id: root
    required property HomeSortViewModel viewModel
    readonly property real columnWidth: pageState.columnWidth(width)
    readonly property bool wide: width >= 400
    readonly property alias pageState: pageState

    objectName: "HomeSortPage"

    StateHomeSortPage {
        id: pageState
        viewModel: root.viewModel
    }

    background: Rectangle { color: "#FFFFFF" }

    // Search pill, over the readable column on a wide window.
    AbstractButton {
        id: search
        objectName: "searchPill"
        x: PageLayout.contentX(parent.width) + 15
        y: ScreenMetrics.safeAreaTop + 15
        width: PageLayout.contentWidth(parent.width) - 30
        height: 32
        onClicked: pageState.openSearch()
        background: Rectangle {
            radius: 16
            color: "#F2F3F5"
        }
        contentItem: Row {
            leftPadding: 12
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                asset: "images/support/ic_search.webp"
                size: 16
                color: "#9E9E9E"
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: S.hintRecommendSearch
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: "#9E9E9E"
            }
        }
    }

    // Category column.
    ListView {
        id: column
        objectName: "categoryColumn"
        anchors.top: search.bottom
        anchors.topMargin: 15
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: root.columnWidth
        clip: true
        model: root.viewModel.allCategoryList
        delegate: AbstractButton {
            id: entry
            required property var modelData
            required property int index
            readonly property bool selected: index === root.viewModel.selectedIndex
            objectName: "category" + index
            width: column.width
            height: 60
            onClicked: root.viewModel.changeCategoryIndexValue(index)
            background: Rectangle {
                color: entry.selected ? "#FFFFFF" : "#F8FAFF"
                Rectangle {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: 4
                    height: 12
                    color: entry.selected ? "#406AE1" : "transparent"
                }
            }
            contentItem: Label {
                leftPadding: root.wide ? 8 : 6
                rightPadding: root.wide ? 8 : 6
                text: entry.modelData.name
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: root.wide ? 14 : 13
                font.weight: entry.selected ? Font.DemiBold : Font.Normal
                color: entry.selected ? "#406AE1" : "#000000"
            }
        }
    }

    // Programme grid.
    Item {
        id: gridArea
        anchors.top: search.bottom
        anchors.topMargin: 15 + 8
        anchors.left: column.right
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        readonly property real spacing: pageState.gridSpacing(root.width)
        readonly property real sideMargin: pageState.gridSideMargin(root.width)
        // The phone's two or three columns, and more on a wide window rather
        // than cells wider than a programme's logo and name need.
        readonly property int columns: PageLayout.gridColumns(width - 2 * sideMargin, 160, spacing,
                                                              pageState.gridColumns(root.width))

        PagedGridView {
            id: grid
            objectName: "programmeGrid"
            anchors.fill: parent
            anchors.leftMargin: gridArea.sideMargin
            anchors.rightMargin: gridArea.sideMargin
            paged: pageState.pagingController
            loadingText: "正在加载数据..."
            errorText: "加载失败，请重试"
            emptyText: "暂无数据"
            // A GridView fits floor(width / cellWidth) columns, so the cells
            // share the width exactly and each shifts its button to make the
            // gaps equal: button k of a row starts at k × (button + spacing).
            readonly property real buttonWidth: (width - (gridArea.columns - 1) * gridArea.spacing) / gridArea.columns
            cellWidth: width / gridArea.columns
            cellHeight: 105 + gridArea.spacing
            delegate: Item {
                id: cellBox
                required property var record
                required property int index
                width: grid.cellWidth
                height: grid.cellHeight
                AbstractButton {
                    objectName: "programmeCell"
                    x: (cellBox.index % gridArea.columns) * gridArea.spacing / gridArea.columns
                    width: grid.buttonWidth
                    height: 105
                    onClicked: pageState.openProgramme(cellBox.record.id)
                    background: Rectangle {
                        radius: 8
                        color: parent.pressed ? "#10000000" : "transparent"
                    }
                    contentItem: Column {
                        spacing: 5
                        topPadding: 6
                        NormalImage {
                            objectName: "programmeLogo"
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 50
                            height: 50
                            radius: 50
                            url: cellBox.record.logoFullUrl
                        }
                        Label {
                            objectName: "programmeName"
                            width: parent.width
                            text: cellBox.record.name
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.pixelSize: 12
                            color: "#000000"
                        }
                    }
                }
            }
        }
    }
}
