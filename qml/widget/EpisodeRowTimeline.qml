import QtQuick
import QtQuick.Layouts
import Heyin

// Timeline episode row: the subscription tab. A date header, a rail with a
// dot, and a card; never highlighted, no menu.
Item {
    id: root
    required property Item row
    readonly property EpisodeItemValues values: row.values
    readonly property bool landscape: Window.width > Window.height
    readonly property bool showHeader: row.showTimeline && row.timelineDate !== ""

    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width

        Row {
            objectName: "timelineHeader"
            visible: root.showHeader
            spacing: 10
            Rectangle {
                width: 16
                height: 16
                radius: 8
                color: "#F9FBFF"
                border.width: 4
                border.color: "#406AE1"
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "timelineDate"
                anchors.verticalCenter: parent.verticalCenter
                text: AppUtils.convertTimeStrWithT(root.row.timelineDate)
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: "#406AE1"
            }
        }

        Item {
            width: parent.width
            height: Math.max(root.row.showTimeline ? rail.height : 0, card.height + 2 * card.margin)

            Item {
                id: rail
                objectName: "timelineRail"
                visible: root.row.showTimeline
                x: 4
                width: 8
                height: root.landscape ? 110 : 130
                Rectangle {
                    x: (parent.width - width) / 2
                    width: 1.5
                    height: parent.height
                    color: root.row.isLast ? "transparent" : "#E9EBF2"
                }
                Rectangle {
                    width: 8
                    height: 8
                    radius: 4
                    color: "#DBE0EF"
                    anchors.centerIn: parent
                }
            }

            Rectangle {
                id: card
                objectName: "timelineCard"
                readonly property real margin: root.landscape ? 8 : 10
                readonly property real padding: root.landscape ? 12 : 15
                x: root.row.showTimeline ? rail.x + rail.width + 5 : 0
                y: root.row.showTimeline ? Math.max(margin, (parent.height - height) / 2) : margin
                width: parent.width - x
                height: root.landscape ? 85 : 100
                radius: 4
                color: "#F9FBFF"

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.row.tapped()
                }
                HoverWash { radius: card.radius }

                ColumnLayout {
                    anchors.fill: parent
                    anchors.leftMargin: card.padding
                    anchors.rightMargin: card.padding
                    anchors.topMargin: 8
                    anchors.bottomMargin: 8
                    spacing: 0
                    RowLayout {
                        spacing: 8
                        Layout.fillWidth: true
                        Text {
                            objectName: "titleText"
                            text: root.values.title
                            textFormat: Text.PlainText
                            font.pixelSize: 15
                            font.bold: true
                            color: "#000000"
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            Layout.fillWidth: true
                            Layout.minimumWidth: 0
                        }
                        EpisodeKindBadge { kind: root.values.kind }
                    }
                    Item { Layout.fillHeight: true }
                    EpisodeProgrammeLine {
                        values: root.values
                        logoSize: 16
                        gap: 5
                        fontSize: 13
                        fontWeight: Font.Normal
                        nameColor: "#666666"
                        Layout.fillWidth: true
                    }
                    Item { Layout.fillHeight: true }
                    EpisodeDetailRow {
                        values: root.values
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }
}
