import QtQuick
import QtQuick.Controls
import Heyin

// The feedback forms' picture grid: three square cells a row (they share the
// width up to a fixed size, so the add cell's label and the pictures stay in
// sight on a wide window), one per entry of `paths` in order; the empty entry
// is the add cell. It takes the height
// of its content and leaves scrolling to the page.
Grid {
    id: grid
    property var paths: []
    signal addRequested()
    signal deleteRequested(string path)

    readonly property real cellSize: PageLayout.pictureCell((width - 30 - 2 * 15) / 3)

    columns: 3
    spacing: 15
    leftPadding: 15
    rightPadding: 15
    topPadding: 10
    bottomPadding: 10

    Repeater {
        model: grid.paths
        delegate: Item {
            id: cell
            required property string modelData
            readonly property bool addSlot: modelData === ""
            objectName: addSlot ? "feedbackAddCell" : "feedbackPictureCell"
            width: grid.cellSize
            height: grid.cellSize

            Image {
                objectName: "feedbackPicture"
                visible: !cell.addSlot
                anchors.fill: parent
                source: ImageUtils.localPictureSource(cell.modelData)
                // Fixed, so a resize of the window does not decode the file again.
                sourceSize.width: 640
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                clip: true
            }
            CornerMask {
                visible: !cell.addSlot
                anchors.fill: parent
                radius: 8
                color: "#FFFFFF"
            }
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: "#CCCCCC"
            }

            Column {
                visible: cell.addSlot
                anchors.centerIn: parent
                spacing: 4
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "add_photo_alternate"
                    size: 32
                    color: MyTheme.lightTheme.text
                    opacity: 0.5
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "添加图片"
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    color: MyTheme.lightTheme.text
                    opacity: 0.5
                }
            }
            TapHandler {
                enabled: cell.addSlot
                onTapped: grid.addRequested()
            }

            // The remove badge, 4 in from the top and right edges.
            Rectangle {
                objectName: "feedbackPictureRemove"
                visible: !cell.addSlot
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 4
                width: 24
                height: 24
                radius: 12
                color: Qt.rgba(0, 0, 0, 0.54)
                Icon {
                    anchors.centerIn: parent
                    name: "close"
                    size: 16
                    color: "#FFFFFF"
                }
                TapHandler { onTapped: grid.deleteRequested(cell.modelData) }
            }
        }
    }
}
