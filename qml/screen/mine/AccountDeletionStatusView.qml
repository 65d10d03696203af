import QtQuick
import QtQuick.Controls
import Heyin

// The state of the account's deletion request and, while it is pending and
// may be withdrawn, the way back.
Column {
    id: view
    required property AccountDeletionViewModel vm
    spacing: 16

    Rectangle {
        objectName: "statusCard"
        width: parent.width
        implicitHeight: statusColumn.implicitHeight + 32
        radius: 10
        color: "#FFFFFF"
        border.width: 1
        border.color: "#ECECEC"

        Column {
            id: statusColumn
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 14
            Row {
                width: parent.width
                spacing: 12
                Icon {
                    id: stateIcon
                    objectName: "statusIcon"
                    name: view.vm.statusIcon
                    size: 40
                    color: view.vm.statusColor
                }
                Column {
                    width: parent.width - stateIcon.width - 12
                    spacing: 6
                    Label {
                        objectName: "statusTitle"
                        textFormat: Text.PlainText
                        text: view.vm.statusTitle
                        font.pixelSize: 17
                        font.bold: true
                        color: "#111111"
                    }
                    Label {
                        objectName: "statusDescription"
                        width: parent.width
                        text: view.vm.statusDescription
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: "#666666"
                    }
                }
            }
            Column {
                visible: view.vm.pending
                width: parent.width
                spacing: 8
                Rectangle {
                    objectName: "progressTrack"
                    width: parent.width
                    height: 8
                    radius: 4
                    color: "#EEEEEE"
                    Rectangle {
                        objectName: "progressBar"
                        width: parent.width * view.vm.pendingProgress
                        height: parent.height
                        radius: 4
                        color: "#E53935"
                    }
                }
                Label {
                    objectName: "remainingText"
                    textFormat: Text.PlainText
                    text: view.vm.remainingText
                    font.pixelSize: 13
                    color: "#666666"
                }
            }
        }
    }

    Rectangle {
        width: parent.width
        implicitHeight: rows.implicitHeight + 24
        radius: 10
        color: "#FFFFFF"
        border.width: 1
        border.color: "#ECECEC"
        Column {
            id: rows
            x: 16
            y: 12
            width: parent.width - 32
            Repeater {
                model: [
                    { "label": "请求时间", "value": view.vm.requestedAtText, "shown": true },
                    { "label": "预定删除时间", "value": view.vm.scheduledAtText, "shown": true },
                    { "label": "删除原因", "value": view.vm.deletionReason, "shown": view.vm.deletionReason !== "" }
                ]
                delegate: Item {
                    required property var modelData
                    objectName: "infoRow"
                    visible: modelData.shown
                    width: rows.width
                    height: modelData.shown ? Math.max(32, value.implicitHeight + 12) : 0
                    Label {
                        textFormat: Text.PlainText
                        width: 100
                        y: 6
                        text: parent.modelData.label + "："
                        font.pixelSize: 13
                        color: "#999999"
                    }
                    Label {
                        id: value
                        objectName: "infoValue"
                        x: 100
                        y: 6
                        width: parent.width - 100
                        text: parent.modelData.value
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: "#333333"
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "cancelCard"
        visible: view.vm.canCancel
        width: parent.width
        implicitHeight: cancelColumn.implicitHeight + 32
        radius: 10
        color: "#E8F5E9"
        border.width: 1
        border.color: "#C8E6C9"
        Column {
            id: cancelColumn
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 10
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                Icon {
                    name: "info"
                    size: 20
                    color: "#43A047"
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "您可以随时取消删除请求"
                    font.pixelSize: 15
                    font.bold: true
                    color: "#2E7D32"
                }
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "如果您改变主意，点击下方按钮即可恢复账户。"
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: "#777777"
            }
            Button {
                id: restore
                objectName: "cancelRequestButton"
                width: parent.width
                height: 46
                onClicked: view.vm.showCancelDialog()
                background: Rectangle {
                    radius: 8
                    color: "#43A047"
                    opacity: restore.pressed ? 0.85 : 1
                }
                contentItem: Row {
                    spacing: 6
                    Item { width: Math.max(0, (restore.availableWidth - restoreIcon.width - restoreText.implicitWidth - 6) / 2); height: 1 }
                    Icon {
                        id: restoreIcon
                        anchors.verticalCenter: parent.verticalCenter
                        name: "restore"
                        size: 20
                        color: "#FFFFFF"
                    }
                    Label {
                        id: restoreText
                        anchors.verticalCenter: parent.verticalCenter
                        text: "取消删除请求，保留我的账户"
                        font.pixelSize: 15
                        font.bold: true
                        color: "#FFFFFF"
                    }
                }
            }
        }
    }
}
