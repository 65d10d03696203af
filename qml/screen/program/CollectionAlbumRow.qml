import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// A collection row of the category collections: no divider under the last row.
Item {
    id: root
    required property var record
    required property int recordIndex
    required property bool isLast

    objectName: "albumRow"
    implicitHeight: 96

    RowLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10
        NormalImage {
            Layout.preferredWidth: 72
            Layout.preferredHeight: 72
            url: root.record.logoFullUrl
            radius: 6
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                Layout.fillWidth: true
                text: root.record.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 15
                font.bold: true
            }
            Label {
                Layout.fillWidth: true
                text: root.record.description
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 2
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: "#757575"
            }
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        height: 1
        color: "#EEEEEE"
        visible: !root.isLast
    }
}
