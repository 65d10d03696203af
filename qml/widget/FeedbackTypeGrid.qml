import QtQuick
import QtQuick.Controls
import Heyin

// The kinds of a feedback form, two a row (more on a wide window, where two
// made long thin pills and pushed the pictures out of sight); exactly one is
// selected.
Grid {
    id: grid
    property var types: []
    property var selected: []
    signal typeTapped(int index)

    readonly property real cellWidth: Math.max(0, (width - 30 - (columns - 1) * spacing) / columns)

    columns: PageLayout.gridColumns(width - 30, 240, spacing, 2)
    spacing: 15
    leftPadding: 15
    rightPadding: 15
    topPadding: 10
    bottomPadding: 10

    Repeater {
        model: grid.types
        delegate: Rectangle {
            id: cell
            required property string modelData
            required property int index
            readonly property bool checked: grid.selected.indexOf(index) >= 0
            objectName: "feedbackType" + index
            width: grid.cellWidth
            height: 50
            radius: 25
            color: checked ? "#406AE1" : "transparent"
            border.width: checked ? 0 : 1.5
            border.color: "#E5E5E5"

            Label {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                text: cell.modelData
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 15
                font.weight: cell.checked ? Font.DemiBold : Font.Normal
                color: cell.checked ? "#FFFFFF" : "#9C9BA4"
            }
            TapHandler { onTapped: grid.typeTapped(cell.index) }
        }
    }
}
