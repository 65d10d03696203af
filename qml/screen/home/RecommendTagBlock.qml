import QtQuick
import QtQuick.Controls
import Heyin

// "为你推荐" with "查看更多" (the tag sheet) and the row of hot-tag chips.
Item {
    id: root
    required property StateHomeRecommendPage pageState
    required property HomeRecommendViewModel viewModel
    readonly property color primary: MyTheme.lightTheme.primary
    readonly property bool hasTags: viewModel.hotTagList.length > 0

    implicitHeight: 12 + header.height + (hasTags ? 10 + 35 : 0) + 15

    Item {
        id: header
        x: 15
        y: 12
        width: parent.width - 30
        height: 24
        Label {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: S.homeMineRec
            font.pixelSize: 17
            font.bold: true
            color: MyTheme.lightTheme.text
        }
        Label {
            objectName: "tagLookMore"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: S.homeLookMore
            font.pixelSize: 13
            color: root.primary
            MouseArea {
                anchors.fill: parent
                anchors.margins: -6
                cursorShape: Qt.PointingHandCursor
                onClicked: root.pageState.openTagSheet()
            }
        }
    }

    ListView {
        id: chips
        objectName: "tagChips"
        visible: root.hasTags
        x: 15
        y: header.y + header.height + 10
        width: parent.width - 30
        height: 35
        orientation: ListView.Horizontal
        spacing: 15
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.viewModel.hotTagList
        delegate: Rectangle {
            id: chip
            required property var modelData
            readonly property bool selected: modelData.id === root.viewModel.selectedTagId
            objectName: "tagChip"
            width: chipLabel.implicitWidth + 28
            height: 35
            radius: height / 2
            color: selected ? root.primary : "#F3F5FA"
            Label {
                id: chipLabel
                anchors.centerIn: parent
                text: chip.modelData.name
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: chip.selected ? "#FFFFFF" : "#888888"
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.viewModel.changeMineRecTabIndexValue(chip.modelData.id)
            }
        }
    }
}
