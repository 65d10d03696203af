import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Heyin

// The chooser of an episode's attachments. Closes with the picked row's index,
// or with nothing through the close button.
Item {
    id: root
    required property RouteEntry route
    readonly property var rows: route.argument.rows
    readonly property color primary: MyTheme.lightTheme.primary

    implicitWidth: 480
    implicitHeight: header.height + divider.height + list.contentHeight + 16

    Item {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        height: 60

        Shape {
            id: folder
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 20
            ShapePath {
                fillColor: root.primary
                strokeColor: "transparent"
                startX: 0; startY: 2
                PathLine { x: 8; y: 2 }
                PathLine { x: 10; y: 5 }
                PathLine { x: 22; y: 5 }
                PathLine { x: 22; y: 8 }
                PathLine { x: 6; y: 8 }
                PathLine { x: 2; y: 19 }
                PathLine { x: 0; y: 19 }
            }
            ShapePath {
                fillColor: Qt.lighter(root.primary, 1.35)
                strokeColor: "transparent"
                startX: 7; startY: 9
                PathLine { x: 24; y: 9 }
                PathLine { x: 20; y: 19 }
                PathLine { x: 3; y: 19 }
            }
        }
        Label {
            anchors.left: folder.right
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: "选择文档"
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: "#000000"
        }
        ToolButton {
            objectName: "closeButton"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: "✕"
            font.pixelSize: 18
            ToolTip.visible: hovered
            ToolTip.text: "关闭"
            onClicked: NavigatorProxy.pop()
        }
    }

    Rectangle {
        id: divider
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: "#E0E0E0"
    }

    ListView {
        id: list
        objectName: "documentList"
        anchors.top: divider.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.rows
        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            id: row
            required property var modelData
            required property int index
            width: ListView.view.width
            height: Math.max(64, texts.implicitHeight + 24)
            onClicked: NavigatorProxy.pop(index)

            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    radius: 8
                    color: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.1)
                    Label {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: ({pdf: "PDF", web: "WEB", doc: "DOC", txt: "TXT"})[row.modelData.icon] || "FILE"
                        color: root.primary
                        font.pixelSize: 10
                        font.bold: true
                    }
                }
                ColumnLayout {
                    id: texts
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: row.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 15
                        font.weight: Font.Medium
                        color: "#000000"
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: row.modelData.description
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: "#888888"
                    }
                }
                // A canvas, not a Shape: the list clips it when it scrolls.
                Canvas {
                    Layout.preferredWidth: 8
                    Layout.preferredHeight: 14
                    onPaint: {
                        const c = getContext("2d")
                        c.reset()
                        c.strokeStyle = "#BDBDBD"
                        c.lineWidth = 2
                        c.lineCap = "round"
                        c.beginPath()
                        c.moveTo(1, 1)
                        c.lineTo(7, 7)
                        c.lineTo(1, 13)
                        c.stroke()
                    }
                }
            }

            Divider {
                visible: row.index < root.rows.length - 1
                anchors.left: parent.left
                anchors.leftMargin: 72
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                color: "#E0E0E0"
            }
        }
    }
}
