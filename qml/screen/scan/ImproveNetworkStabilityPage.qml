import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// "提高网络稳定性": one sentence and the button that opens the QR scanner.
Page {
    id: root
    required property RouteEntry route
    readonly property color primary: MyTheme.lightTheme.primary

    ImproveNetworkStabilityViewModel { id: viewModel }

    background: Rectangle { color: "#F5F5F5" }
    header: AppTopBar { title: "提高网络稳定性" }

    Rectangle {
        objectName: "networkCard"
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        height: cardColumn.implicitHeight + 48
        radius: 12
        color: "white"
        border.color: "#EEEEEE"

        ColumnLayout {
            id: cardColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 24
            spacing: 20

            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "network_check"
                size: 48
                color: root.primary
            }
            Label {
                Layout.fillWidth: true
                text: "请扫描给定的二维码，提升你的网络连接稳定性。"
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 15
                color: "#333333"
            }
            Button {
                objectName: "addQrButton"
                Layout.fillWidth: true
                implicitHeight: 44
                contentItem: Label {
                    text: "添加二维码"
                    font.pixelSize: 16
                    font.bold: true
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle { radius: 8; color: root.primary }
                onClicked: viewModel.addQrCode()
            }
        }
    }
}
