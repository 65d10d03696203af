import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// A programme of the programme search: round logo, bold name, two grey lines
// of description, a forward arrow.
Item {
    id: root
    required property var record
    required property int recordIndex
    signal tapped()

    objectName: "programmeRow"
    implicitHeight: 110

    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
    }
    HoverWash {}
    RowLayout {
        anchors.fill: parent
        anchors.margins: 15
        spacing: 12
        NormalImage {
            Layout.preferredWidth: 80
            Layout.preferredHeight: 80
            url: root.record.logoFullUrl
            radius: 80
        }
        ColumnLayout {
            Layout.preferredWidth: Math.max(0, root.width - 150)
            Layout.maximumWidth: Math.max(0, root.width - 150)
            spacing: 6
            Label {
                Layout.fillWidth: true
                text: root.record.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 16
                font.bold: true
            }
            Label {
                Layout.fillWidth: true
                text: root.record.description
                textFormat: Text.PlainText
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                maximumLineCount: 2
                font.pixelSize: 13
                color: "#9E9E9E"
            }
        }
        Item { Layout.fillWidth: true }
        Icon {
            name: "chevron_right"
            size: 18
            color: "#BDBDBD"
        }
    }
}
