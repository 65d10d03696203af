import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Heyin

// The result of validating a deep link: a title, the parsed lines and "确定".
Item {
    id: root
    required property RouteEntry route
    readonly property var result: route.argument
    readonly property real screenWidth: Window.window ? Window.window.width : ScreenMetrics.screenWidth

    implicitWidth: Math.min(420, root.screenWidth - 60)
    implicitHeight: content.implicitHeight + 32

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "#FFFFFF"
    }

    Column {
        id: content
        x: 20
        y: 16
        width: parent.width - 40
        spacing: 8
        Label {
            objectName: "validationTitle"
            textFormat: Text.PlainText
            width: parent.width
            text: root.result ? root.result.title : ""
            font.pixelSize: 17
            font.bold: true
            color: "#212121"
        }
        Repeater {
            model: root.result ? root.result.lines : []
            Label {
                required property string modelData
                objectName: "validationLine"
                width: content.width
                text: modelData
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                font.pixelSize: 14
                color: "#424242"
            }
        }
        Item {
            width: parent.width
            height: 40
            Button {
                objectName: "okButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                flat: true
                text: "确定"
                onClicked: NavigatorProxy.pop()
            }
        }
    }
}
