import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// Continue listening: the album's last-heard episode, how far and when, one
// tap to go on.
Item {
    id: root
    required property RecColDetailsViewModel vm
    readonly property color primary: MyTheme.lightTheme.primary

    objectName: "historyCard"
    visible: vm.showHistoryCard
    implicitHeight: vm.showHistoryCard ? card.implicitHeight + 16 : 0

    Rectangle {
        id: card
        x: 15
        y: 4
        width: parent.width - 30
        implicitHeight: body.implicitHeight + 24
        radius: 10
        border.width: 0.5
        border.color: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.25)
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.10) }
            GradientStop { position: 1; color: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.03) }
        }

        RowLayout {
            id: body
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12
            Rectangle {
                width: 40
                height: 40
                radius: 20
                color: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.12)
                border.width: 1
                border.color: root.primary
                Icon { anchors.centerIn: parent; name: "play_arrow"; size: 22; color: root.primary }
            }
            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true
                Label {
                    objectName: "historyTitle"
                    text: root.vm.historyTitle
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Row {
                    spacing: 6
                    Label {
                        objectName: "historyTime"
                        textFormat: Text.PlainText
                        text: root.vm.historyHeardText
                        color: root.primary
                        font.pixelSize: 12
                    }
                    Label { textFormat: Text.PlainText; text: "/ " + root.vm.historyTotalText; color: "#999999"; font.pixelSize: 12 }
                    Rectangle {
                        visible: root.vm.historyPlayedText !== ""
                        width: 1
                        height: 12
                        color: "#CCCCCC"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        objectName: "historyWhen"
                        textFormat: Text.PlainText
                        visible: root.vm.historyPlayedText !== ""
                        text: root.vm.historyPlayedText
                        color: "#999999"
                        font.pixelSize: 12
                    }
                }
                RowLayout {
                    visible: root.vm.historyProgress > 0 && root.vm.historyProgress < 1
                    spacing: 8
                    Layout.fillWidth: true
                    Rectangle {
                        Layout.fillWidth: true
                        height: 3
                        radius: 1.5
                        color: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.15)
                        Rectangle {
                            width: parent.width * root.vm.historyProgress
                            height: parent.height
                            radius: 1.5
                            color: root.primary
                        }
                    }
                    Label {
                        objectName: "historyPercent"
                        textFormat: Text.PlainText
                        text: root.vm.historyPercentText
                        color: root.primary
                        font.pixelSize: 11
                    }
                }
                Label {
                    objectName: "historyHint"
                    visible: root.vm.historyProgress === 0
                    text: "轻点继续播放"
                    font.italic: true
                    color: "#999999"
                    font.pixelSize: 12
                }
            }
        }
        MouseArea {
            objectName: "historyCardArea"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.vm.tapHistoryCard()
        }
    }
}
