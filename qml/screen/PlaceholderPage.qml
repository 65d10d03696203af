import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// Stands in for a routed page whose own file does not exist yet: names the
// page and shows what it would receive.
Page {
    id: root
    required property RouteEntry route
    objectName: route.pageName

    header: AppTopBar { title: root.route.pageName }
    background: Rectangle { color: "#FFFFFF" }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 640)
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: root.route.pageName
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 22
            font.bold: true
        }
        Label {
            Layout.fillWidth: true
            text: "页面尚未完成"
            horizontalAlignment: Text.AlignHCenter
            color: "#666666"
        }
        Label {
            Layout.fillWidth: true
            text: root.route.location
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            color: "#666666"
            wrapMode: Text.WrapAnywhere
        }
        Label {
            Layout.fillWidth: true
            text: root.route.argumentText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            color: "#999999"
            wrapMode: Text.WrapAnywhere
        }
    }
}
