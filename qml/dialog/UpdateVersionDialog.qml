import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import QtQuick.Controls.Material
import Heyin

// The new-version dialog. Closes with the pressed button: "dismiss",
// "ignore" or "update"; UpdateDialog (C++) then runs the callbacks and toasts.
Item {
    id: root
    required property RouteEntry route
    readonly property var info: route.argument
    readonly property color blue: MyTheme.lightTheme.primary

    implicitWidth: Math.min(420, (Window.window ? Window.window.width : 420) - 32)
    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            Shape {
                id: updateIcon
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 48
                Layout.preferredHeight: 48
                // A phone with a downward arrow.
                ShapePath {
                    strokeColor: root.blue
                    strokeWidth: 3
                    fillColor: "transparent"
                    joinStyle: ShapePath.RoundJoin
                    startX: 12; startY: 4
                    PathLine { x: 36; y: 4 }
                    PathLine { x: 36; y: 44 }
                    PathLine { x: 12; y: 44 }
                    PathLine { x: 12; y: 4 }
                }
                ShapePath {
                    strokeColor: root.blue
                    strokeWidth: 3
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.RoundJoin
                    startX: 24; startY: 13
                    PathLine { x: 24; y: 31 }
                    PathMove { x: 17; y: 25 }
                    PathLine { x: 24; y: 32 }
                    PathLine { x: 31; y: 25 }
                }
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "发现新版本"
                font.pixelSize: 20
                font.bold: true
                color: "#000000"
            }
        }

        Label {
            objectName: "versionLine"
            Layout.alignment: Qt.AlignHCenter
            visible: root.info.hasVersionNumber
            text: "v" + root.info.currentVersion + " → v" + root.info.versionNumber
            textFormat: Text.PlainText
            color: root.blue
            font.pixelSize: 15
        }

        Rectangle {
            objectName: "notesBox"
            Layout.fillWidth: true
            visible: root.info.releaseNotes.length > 0
            Layout.preferredHeight: Math.min(120, notes.implicitHeight + 20)
            color: "#F5F5F5"
            border.color: "#E0E0E0"
            radius: 8
            Flickable {
                anchors.fill: parent
                anchors.margins: 10
                clip: true
                contentHeight: notes.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                ColumnLayout {
                    id: notes
                    width: parent.width
                    spacing: 4
                    Label { text: "更新内容："; font.bold: true; color: "#424242"; font.pixelSize: 14 }
                    Label {
                        Layout.fillWidth: true
                        text: root.info.releaseNotes
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: "#616161"
                        font.pixelSize: 13
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: hint.implicitHeight + 20
            color: "#EAF1FD"
            border.color: "#C6D8F8"
            radius: 8
            RowLayout {
                id: hint
                anchors.fill: parent
                anchors.margins: 10
                spacing: 8
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    radius: 9
                    color: root.blue
                    Label { anchors.centerIn: parent; text: "i"; color: "white"; font.bold: true; font.pixelSize: 12 }
                }
                Label {
                    Layout.fillWidth: true
                    text: "如果无法更新，请复制下方链接在 Chrome、Safari、Edge 等浏览器中打开"
                    wrapMode: Text.Wrap
                    color: root.blue
                    font.pixelSize: 13
                }
            }
        }

        Rectangle {
            objectName: "addressRow"
            Layout.fillWidth: true
            visible: root.info.updateUrl.length > 0
            Layout.preferredHeight: 40
            color: "#F5F5F5"
            border.color: "#E0E0E0"
            radius: 8
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 4
                TextEdit {
                    Layout.fillWidth: true
                    text: root.info.updateUrl
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    color: "#424242"
                    font.pixelSize: 13
                }
                ToolButton {
                    objectName: "copyButton"
                    text: "⧉"
                    onClicked: UpdateDialog.copyUpdateUrl(root.info.updateUrl)
                }
            }
        }

        Label {
            objectName: "ignoreButton"
            Layout.alignment: Qt.AlignHCenter
            visible: root.info.showIgnoreOption
            text: "忽略此版本"
            font.underline: true
            color: "#9E9E9E"
            font.pixelSize: 14
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: NavigatorProxy.pop("ignore")
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Button {
                objectName: "leftButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: root.info.showIgnoreOption ? "稍后更新" : "取消"
                flat: true
                Material.foreground: "#616161"
                background: Rectangle {
                    implicitHeight: 44
                    radius: 8
                    color: "transparent"
                    border.color: "#BDBDBD"
                }
                onClicked: NavigatorProxy.pop("dismiss")
            }
            Button {
                objectName: "updateButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "去更新"
                Material.foreground: "white"
                background: Rectangle {
                    implicitHeight: 44
                    radius: 8
                    color: root.blue
                }
                onClicked: NavigatorProxy.pop("update")
            }
        }
    }
}
