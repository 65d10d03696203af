import QtQuick
import QtQuick.Controls
import Heyin

// The tag picker sheet: the hot tags as chips, more pages as the chips are
// scrolled to the end, one chosen tag. "选好了" closes with {"id", "data",
// "SkipCount"}; the close button and any dismissal close with nothing.
Item {
    id: root
    required property RouteEntry route
    readonly property RecommendTagsViewModel vm: sheetState.viewModel
    readonly property color primary: MyTheme.lightTheme.primary

    implicitWidth: 480
    implicitHeight: Math.max(420, (Window.height > 0 ? Window.height : 800) * 0.75)

    RecommendTagsDialogState {
        id: sheetState
        route: root.route
    }

    Rectangle {
        anchors.fill: parent
        color: "#F7F9FF"
        radius: 16
    }

    Image {
        anchors.left: parent.left
        anchors.right: parent.right
        height: 290
        source: ImageUtils.assetUrl("images/support/bg_recommend_tags.svg")
        sourceSize.width: 780
        sourceSize.height: 580
        fillMode: Image.PreserveAspectCrop
    }

    ToolButton {
        objectName: "closeButton"
        anchors.top: parent.top
        anchors.right: parent.right
        width: 48
        height: 48
        flat: true
        focusPolicy: Qt.NoFocus
        contentItem: Icon {
            name: "close"
            size: 24
            color: "#333333"
        }
        onClicked: sheetState.close()
    }

    Column {
        id: heading
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 48
        anchors.leftMargin: 15
        anchors.rightMargin: 15
        spacing: 8

        Label {
            text: S.selectorRecTagsStr
            font.pixelSize: 22
            font.bold: true
            color: "#1A1A1A"
        }
        Label {
            text: S.selectorRecTagsTipsStr
            font.pixelSize: 14
            color: "#767880"
        }
    }

    Flickable {
        id: chipArea
        objectName: "chipArea"
        anchors.top: heading.bottom
        anchors.topMargin: 20
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomBar.top
        clip: true
        contentWidth: width
        contentHeight: chips.implicitHeight + 30
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        onContentYChanged: sheetState.onScroll(contentY, Math.max(0, contentHeight - height))

        Flow {
            id: chips
            x: 15
            y: 15
            width: chipArea.width - 30
            spacing: 12
            // Flow has one spacing; the 8 extra between lines come from each chip's bottom margin.
            Repeater {
                model: root.vm.tagList
                delegate: Item {
                    id: chip
                    required property var modelData
                    readonly property string key: modelData.id
                    readonly property bool selected: root.vm.selectedIds.indexOf(key) >= 0
                    objectName: "chip"
                    width: pill.width
                    height: pill.height + 8

                    Rectangle {
                        id: pill
                        width: Math.min(chipLabel.implicitWidth + 40, chips.width)
                        height: chipLabel.implicitHeight + 20
                        radius: 100
                        color: "#FFFFFF"
                        border.width: chip.selected ? 0 : 0.5
                        border.color: "#E6E8F0"

                        Rectangle {
                            anchors.fill: parent
                            visible: chip.selected
                            radius: parent.radius
                            gradient: Gradient {
                                GradientStop { position: 0; color: "#8872F7" }
                                GradientStop { position: 1; color: "#4169E1" }
                            }
                        }

                        Label {
                            id: chipLabel
                            anchors.centerIn: parent
                            width: Math.min(implicitWidth, chips.width - 40)
                            text: chip.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 14
                            color: chip.selected ? "#FFFFFF" : "#333333"
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.vm.addCheckedToList(chip.key)
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: bottomBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 75
        color: "#FFFFFF"

        Rectangle {
            // the soft shadow along the bar's top edge
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.top
            height: 6
            gradient: Gradient {
                GradientStop { position: 0; color: "#00000000" }
                GradientStop { position: 1; color: "#12000000" }
            }
        }

        Rectangle {
            objectName: "confirmButton"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 45
            anchors.rightMargin: 45
            anchors.verticalCenter: parent.verticalCenter
            height: 45
            radius: height / 2
            color: root.primary

            Label {
                anchors.centerIn: parent
                text: S.selectedStr
                font.pixelSize: 16
                font.bold: true
                color: "#FFFFFF"
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: sheetState.confirm()
            }
        }
    }
}
