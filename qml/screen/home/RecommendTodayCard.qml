import QtQuick
import QtQuick.Controls
import Heyin

// Today's card: the date tag, "今日更新" and "播放全部" on the left, the
// programme covers of today's first episodes stacked on the right. A tap
// anywhere opens today's updates.
Item {
    id: root
    required property StateHomeRecommendPage pageState
    required property HomeRecommendViewModel viewModel
    readonly property color primary: MyTheme.lightTheme.primary
    readonly property real cardWidth: width - 30
    readonly property var covers: [viewModel.todayCover1, viewModel.todayCover2, viewModel.todayCover3,
                                   viewModel.todayCover4]

    implicitHeight: 125 + 30

    Item {
        id: card
        objectName: "todayCard"
        x: 15
        y: 15
        width: root.cardWidth
        height: 125

        // Drawn at the size that covers the card (in device pixels), not at
        // one for the widest window: the picture and its texture are kept.
        Image {
            readonly property real cover: Math.max(card.width / 700, card.height / 250)
                                          * (Window.window ? Window.window.devicePixelRatio : 1)
            anchors.fill: parent
            source: ImageUtils.assetUrl("images/recommend/bg_home_rec_update.svg")
            sourceSize.width: Math.max(1, Math.ceil(700 * cover))
            sourceSize.height: Math.max(1, Math.ceil(250 * cover))
            fillMode: Image.PreserveAspectCrop
            // A wide card shows the picture's lower band, with its wave, and
            // not a sliver of its small circles at the top edge.
            verticalAlignment: Image.AlignBottom
        }
        CornerMask {
            anchors.fill: parent
            radius: 12
            color: "#FFFFFF"
            z: 2
        }

        Column {
            id: left
            x: 15
            anchors.verticalCenter: parent.verticalCenter
            width: card.width * 2 / 6 - 15
            spacing: 8

            Rectangle {
                // top-left and bottom-right corners rounded 10
                width: dateRow.implicitWidth + 16
                height: dateRow.implicitHeight + 6
                radius: 10
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "#8872F7" }
                    GradientStop { position: 1; color: "#4169E1" }
                }
                Rectangle { width: 10; height: 10; anchors.right: parent.right; anchors.top: parent.top; color: "#4169E1" }
                Rectangle { width: 10; height: 10; anchors.left: parent.left; anchors.bottom: parent.bottom; color: "#8872F7" }
                Row {
                    id: dateRow
                    anchors.centerIn: parent
                    Label {
                        objectName: "todayMonth"
                        textFormat: Text.PlainText
                        anchors.bottom: parent.bottom
                        text: root.viewModel.monthStr
                        font.pixelSize: 16
                        font.bold: true
                        color: "#FFFFFF"
                    }
                    Label { anchors.bottom: parent.bottom; text: "/"; font.pixelSize: 12; color: "#FFFFFF" }
                    Label {
                        objectName: "todayDay"
                        textFormat: Text.PlainText
                        anchors.bottom: parent.bottom
                        text: root.viewModel.dayStr
                        font.pixelSize: 12
                        color: "#FFFFFF"
                    }
                }
            }
            Label {
                text: S.homeTodayUpdate
                font.pixelSize: 16
                font.bold: true
                color: root.primary
            }
            Rectangle {
                width: playRow.implicitWidth + 16
                height: playRow.implicitHeight + 8
                radius: height / 2
                color: "#FFFFFF"
                Row {
                    id: playRow
                    anchors.centerIn: parent
                    spacing: 3
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        asset: "images/recommend/ic_home_rec_play.webp"
                        size: 12
                        color: root.primary
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: S.playAll
                        font.pixelSize: 10
                        color: root.primary
                    }
                }
            }
        }

        Item {
            id: stack
            objectName: "coverStack"
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: card.width * 4 / 6 - 10
            height: root.pageState.coverDiameter(card.width) + 4
            Repeater {
                model: root.pageState.coverSlots(root.covers, card.width, stack.width)
                delegate: Rectangle {
                    required property var modelData
                    required property int index
                    objectName: "todayCover"
                    readonly property string url: modelData.url
                    x: modelData.x
                    z: index
                    anchors.verticalCenter: parent.verticalCenter
                    width: modelData.d
                    height: modelData.d
                    radius: width / 2
                    color: "#FFFFFF"
                    SquareImage {
                        anchors.centerIn: parent
                        url: parent.url
                        side: parent.width - 4
                        imageRadius: side / 2
                    }
                }
            }
        }

        MouseArea {
            anchors.fill: parent
            z: 3
            cursorShape: Qt.PointingHandCursor
            onClicked: root.pageState.openRoute("/home/updateToday")
        }
        HoverWash { radius: 12 }
    }
}
