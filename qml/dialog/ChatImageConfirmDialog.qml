import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// "确认发送图片": the compressed picture before it is sent. Closes with true
// ("发送") or false ("取消").
Item {
    id: root
    required property RouteEntry route
    readonly property string path: route.argument ? route.argument.path : ""

    objectName: "ChatImageConfirmDialog"
    implicitWidth: Math.min(360, (Window.window ? Window.window.width : 360) - 48)
    implicitHeight: column.implicitHeight + 40

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 16

        Label {
            text: "确认发送图片"
            textFormat: Text.PlainText
            font.pixelSize: 18
            font.bold: true
            color: "#000000"
        }
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: picture.status === Image.Ready && picture.implicitWidth > 0
                                    ? Math.min(300, width * picture.implicitHeight / picture.implicitWidth) : 200
            Image {
                id: picture
                objectName: "confirmPicture"
                anchors.fill: parent
                source: ImageUtils.localPictureSource(root.path)
                fillMode: Image.PreserveAspectFit
                asynchronous: false
            }
            PictureFallback {
                anchors.fill: parent
                visible: picture.status !== Image.Ready
                asset: ImageUtils.bannerFallbackAsset()
            }
        }
        Label {
            Layout.fillWidth: true
            text: "是否发送这张图片？"
            textFormat: Text.PlainText
            font.pixelSize: 15
            color: "#333333"
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                id: cancel
                objectName: "cancelPicture"
                flat: true
                text: "取消"
                onClicked: NavigatorProxy.pop(false)
                contentItem: Label {
                    text: cancel.text
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    color: "#757575"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Button {
                id: send
                objectName: "sendPicture"
                flat: true
                text: "发送"
                onClicked: NavigatorProxy.pop(true)
                contentItem: Label {
                    text: send.text
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    color: MyTheme.lightTheme.primary
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
