import QtQuick
import QtQuick.Controls
import QtMultimedia
import Heyin

// "扫描二维码": the camera picture under the scanner overlay, and "相册" for a
// picture file. A configuration code found either way is applied at once.
Page {
    id: root
    required property RouteEntry route

    QRScannerViewModel {
        id: viewModel
        route: root.route
        onPickRequested: pictureDialog.open()
        onPickCancelRequested: pictureDialog.close()
    }

    readonly property bool hasCamera: viewModel.hasCamera
    property bool cameraFailed: false

    background: Rectangle { color: "#000000" }
    header: AppTopBar { title: S.scanQrCode }

    StrokeSpinner {
        objectName: "scannerSpinner"
        anchors.centerIn: parent
        width: 32
        height: 32
        visible: !viewModel.scannerReady && !viewModel.permissionDismissed
        running: visible
        color: "white"
    }

    Item {
        id: body
        anchors.fill: parent
        visible: viewModel.scannerReady || viewModel.permissionDismissed

        Loader {
            id: cameraLoader
            anchors.fill: parent
            active: viewModel.scannerReady && root.hasCamera && !root.cameraFailed
            sourceComponent: Item {
                CaptureSession {
                    camera: Camera {
                        id: camera
                        cameraDevice: viewModel.cameraDevice
                        active: viewModel.cameraActive
                        onErrorOccurred: root.cameraFailed = true
                    }
                    videoOutput: output
                }
                VideoOutput {
                    id: output
                    anchors.fill: parent
                    fillMode: VideoOutput.PreserveAspectCrop
                }
                QrFrameDecoder {
                    videoSink: output.videoSink
                    active: viewModel.cameraActive
                    onDetected: text => viewModel.detected(text)
                }
            }
        }

        Label {
            objectName: "cameraPlaceholder"
            // Above the scan square where a phone shows it; on a window too
            // low for that (the square then takes most of the height) just
            // above the square, or under it when no room is left above.
            readonly property real phoneY: (parent.height - height) / 2 - parent.height * 0.35 - 20
            anchors.horizontalCenter: parent.horizontalCenter
            y: phoneY + height <= scanOverlay.windowY - 8 ? phoneY
               : scanOverlay.windowY >= height + 16 ? scanOverlay.windowY - height - 8
               : scanOverlay.windowY + scanOverlay.side + 8
            visible: !cameraLoader.active
            text: viewModel.permissionDismissed ? "未获得相机权限" : "未检测到摄像头"
            textFormat: Text.PlainText
            color: "#BDBDBD"
            font.pixelSize: 15
        }

        ScannerOverlayPainter {
            id: scanOverlay
            anchors.fill: parent
        }

        Column {
            objectName: "albumButton"
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 48
            spacing: 6
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 56
                height: 56
                radius: 28
                color: "white"
                Icon { anchors.centerIn: parent; name: "image"; size: 28; color: "#000000" }
                MouseArea {
                    objectName: "albumTap"
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: viewModel.pickPicture()
                }
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "相册"
                color: "white"
                font.pixelSize: 13
            }
        }
    }

    // Opens in the Pictures folder, as the picture chooser's does.
    PictureFileDialog {
        id: pictureDialog
        onAccepted: viewModel.pickAnswered(selectedFile)
        onRejected: viewModel.pickAnswered("")
    }
}
