import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// Leaving a feedback form with unsaved content. Closes with false ("继续编辑")
// or true ("确认退出"); the form copies its text once it hears true.
Item {
    id: root
    required property RouteEntry route

    objectName: "FeedbackExitDialog"
    implicitWidth: Math.min(360, (Window.window ? Window.window.width : 360) - 48)
    implicitHeight: column.implicitHeight + 40

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 14

        Label {
            text: "退出确认"
            textFormat: Text.PlainText
            font.pixelSize: 18
            font.bold: true
            color: "#000000"
        }
        Label {
            Layout.fillWidth: true
            text: "您有未保存的内容，是否确认退出？\n退出后将把已输入的文字复制到剪贴板。"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15
            lineHeight: 1.3
            color: "#333333"
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                id: keep
                objectName: "keepEditing"
                flat: true
                text: "继续编辑"
                onClicked: NavigatorProxy.pop(false)
                contentItem: Label {
                    text: keep.text
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    color: MyTheme.lightTheme.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Button {
                id: leave
                objectName: "confirmExit"
                flat: true
                text: "确认退出"
                onClicked: NavigatorProxy.pop(true)
                contentItem: Label {
                    text: leave.text
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.bold: true
                    color: MyTheme.lightTheme.primary
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
