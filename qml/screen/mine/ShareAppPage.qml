import QtQuick
import QtQuick.Controls
import Heyin

// "分享应用": the app's share link, its QR code (saved into the photo album on
// request), copying and opening the link, and a few tips.
Page {
    id: root
    required property RouteEntry route
    readonly property bool landscape: width > height
    readonly property bool qrOffered: share.qrCodeUrl !== "" || share.loading

    ShareAppViewModel { id: share }

    background: Rectangle { color: "#F5F6F8" }
    header: AppTopBar { title: "分享应用" }

    // A filled button: icon and text centred on a coloured ground.
    component ActionButton: AbstractButton {
        id: action
        property string iconName
        property color tint: "#4169E1"
        property real textSize: 14
        implicitHeight: 36
        background: Rectangle {
            radius: 8
            color: action.enabled ? action.tint : "#D0D0D0"
            opacity: action.down ? 0.85 : 1
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: action.iconName
                    size: action.textSize + 4
                    color: "#FFFFFF"
                }
                Label {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: action.text
                    color: "#FFFFFF"
                    font.pixelSize: action.textSize
                    font.bold: true
                }
            }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.height + 48
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            y: 24
            width: Math.min(scroller.width - 40, root.landscape ? 600 : 480)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: root.landscape ? 16 : 24

            Column {
                width: parent.width
                spacing: 8
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "邀请好友一起使用"
                    font.pixelSize: 22
                    font.bold: true
                    color: "#222222"
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "分享应用给朋友，共同享受精彩内容"
                    font.pixelSize: 14
                    color: "#888888"
                }
            }

            // No QR address configured: the link below is the way to share.
            Rectangle {
                objectName: "qrPlaceholder"
                visible: !root.qrOffered
                width: parent.width
                height: 180
                radius: 12
                color: "#ECEDEF"
                Column {
                    anchors.centerIn: parent
                    spacing: 10
                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "qr_code"
                        size: 56
                        color: "#B0B0B0"
                    }
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "二维码暂未配置"
                        font.pixelSize: 16
                        font.bold: true
                        color: "#777777"
                    }
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "您可以使用下方的分享链接"
                        font.pixelSize: 13
                        color: "#999999"
                    }
                }
            }

            Rectangle {
                objectName: "qrCard"
                visible: root.qrOffered
                width: parent.width
                height: qrBox.height + 40
                radius: 12
                color: "#FFFFFF"

                Rectangle {
                    id: qrBox
                    anchors.centerIn: parent
                    // The tile keeps its full 220 points inside the 12-point margin.
                    width: 244
                    height: 244
                    radius: 12
                    color: "#FFFFFF"
                    border.color: "#E6E6E6"
                    border.width: 1

                    StrokeSpinner {
                        anchors.centerIn: parent
                        visible: share.loading
                        width: 28
                        height: 28
                        color: "#4169E1"
                    }

                    Column {
                        objectName: "qrError"
                        anchors.centerIn: parent
                        width: parent.width - 24
                        visible: !share.loading && share.hasError
                        spacing: 8
                        Icon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: "error_outline"
                            size: 40
                            color: "#E53935"
                        }
                        Label {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: share.errorMessage
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: "#666666"
                        }
                        Button {
                            objectName: "retryButton"
                            anchors.horizontalCenter: parent.horizontalCenter
                            flat: true
                            text: "重试"
                            onClicked: share.refreshQrCode()
                        }
                    }

                    Rectangle {
                        id: qrTile
                        objectName: "qrTile"
                        anchors.centerIn: parent
                        visible: !share.loading && !share.hasError
                        width: 220
                        height: 220
                        radius: 8
                        color: "#FFFFFF"

                        QrCodeItem {
                            id: qrCode
                            objectName: "qrCode"
                            anchors.centerIn: parent
                            width: parent.width - 16
                            height: parent.height - 16
                            text: share.shareUrl
                            quietZone: 10
                            visible: valid
                        }
                        Column {
                            objectName: "qrFailed"
                            anchors.centerIn: parent
                            visible: !qrCode.valid
                            spacing: 8
                            Icon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: "error"
                                size: 40
                                color: "#E53935"
                            }
                            Label {
                                text: "二维码生成失败"
                                font.pixelSize: 14
                                color: "#E53935"
                            }
                        }
                    }
                }
            }

            ActionButton {
                objectName: "saveQrButton"
                visible: root.qrOffered
                width: parent.width
                height: 50
                textSize: 16
                enabled: !share.saving && share.shareUrl !== ""
                tint: "#4169E1"
                iconName: share.saving ? "hourglass_empty" : "file_download"
                text: share.saving ? "下载中..." : "下载二维码"
                onClicked: share.downloadQrCode(qrTile)
            }

            Column {
                objectName: "linkSection"
                visible: share.shareUrl !== ""
                width: parent.width
                spacing: 10

                Row {
                    spacing: 6
                    Icon { name: "link"; size: 20; color: "#4169E1"; anchors.verticalCenter: parent.verticalCenter }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "分享链接"
                        font.pixelSize: 16
                        font.bold: true
                        color: "#222222"
                    }
                }
                Rectangle {
                    width: parent.width
                    height: linkText.implicitHeight + 24
                    radius: 8
                    color: "#FFFFFF"
                    border.color: "#E6E6E6"
                    Label {
                        id: linkText
                        objectName: "shareLink"
                        anchors.fill: parent
                        anchors.margins: 12
                        text: share.shareUrl
                        textFormat: Text.PlainText
                        wrapMode: Text.WrapAnywhere
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: 14
                        color: "#333333"
                        verticalAlignment: Text.AlignVCenter
                    }
                }
                Row {
                    width: parent.width
                    spacing: 12
                    ActionButton {
                        objectName: "copyButton"
                        width: (parent.width - parent.spacing) / 2
                        enabled: !share.copying
                        tint: "#43A047"
                        iconName: share.copying ? "hourglass_empty" : "content_copy"
                        text: share.copying ? "复制中..." : "复制链接"
                        onClicked: share.copyShareUrl()
                    }
                    ActionButton {
                        objectName: "browserButton"
                        width: (parent.width - parent.spacing) / 2
                        enabled: share.shareUrl !== ""
                        tint: "#2196F3"
                        iconName: "open_in_browser"
                        text: "浏览器打开"
                        onClicked: share.openUrlInBrowser()
                    }
                }
            }

            Rectangle {
                objectName: "tipsBox"
                width: parent.width
                height: tips.implicitHeight + 32
                radius: 12
                color: "#EEF3FF"
                Column {
                    id: tips
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 8
                    Row {
                        spacing: 6
                        Icon { name: "info_outline"; size: 18; color: "#4169E1"; anchors.verticalCenter: parent.verticalCenter }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "分享小贴士"
                            font.pixelSize: 15
                            font.bold: true
                            color: "#4169E1"
                        }
                    }
                    Repeater {
                        model: ["• 保存二维码图片后可通过微信、QQ等社交平台分享",
                                "• 复制分享链接可直接发送给朋友",
                                "• 朋友扫码或点击链接即可快速下载并体验应用",
                                "• 让更多朋友加入，一起享受精彩内容"]
                        Label {
                            textFormat: Text.PlainText
                            required property string modelData
                            width: tips.width
                            wrapMode: Text.Wrap
                            text: modelData
                            font.pixelSize: 13
                            color: "#555555"
                        }
                    }
                }
            }
        }
    }
}
