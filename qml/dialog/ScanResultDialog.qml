import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// The scanner's result: a title, one message and "OK", which closes it.
Item {
    id: root
    required property RouteEntry route
    readonly property var args: route.argument ? route.argument : ({})
    readonly property color primary: MyTheme.lightTheme.primary

    objectName: "ScanResultDialog"
    implicitWidth: Math.min(340, (Window.window ? Window.window.width : 340) - 48)
    implicitHeight: column.implicitHeight + 40

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 14

        Label {
            objectName: "resultTitle"
            text: root.args.title !== undefined ? String(root.args.title) : ""
            textFormat: Text.PlainText
            font.pixelSize: 18
            font.bold: true
            color: "#000000"
        }
        Label {
            objectName: "resultContent"
            Layout.fillWidth: true
            text: root.args.content !== undefined ? String(root.args.content) : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15
            color: "#333333"
        }
        Button {
            objectName: "resultOk"
            Layout.alignment: Qt.AlignRight
            flat: true
            text: "OK"
            palette.buttonText: root.primary
            onClicked: NavigatorProxy.pop()
        }
    }
}
