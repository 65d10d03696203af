import QtQuick
import QtQuick.Controls
import Heyin

// One picture full-screen on black: pinch or Ctrl+wheel to zoom (from fitted
// up to four times the covering scale), two fingers to rotate, drag to pan
// once zoomed; a quick vertical swipe or the close button leaves.
Page {
    id: root
    objectName: "imagePreviewPage"
    required property RouteEntry route

    ImagePreviewViewModel {
        id: preview
        argument: root.route.argument
    }

    background: Rectangle { color: Qt.rgba(0, 0, 0, 0.87) }

    Item {
        id: viewport
        objectName: "photoViewport"
        anchors.fill: parent
        clip: true

        readonly property real fitScale: photo.width > 1 && photo.height > 1
            ? Math.min(width / photo.width, height / photo.height) : 1
        readonly property real coverScale: photo.width > 1 && photo.height > 1
            ? Math.max(width / photo.width, height / photo.height) : 1
        readonly property real maxScale: 4 * coverScale
        readonly property bool zoomed: photo.scale > fitScale * 1.001

        // Back to fitted and centred whenever the viewport or the picture changes size.
        function fit() {
            photo.scale = fitScale
            photo.rotation = 0
            photo.x = (width - photo.width) / 2
            photo.y = (height - photo.height) / 2
        }
        onWidthChanged: fit()
        onHeightChanged: fit()

        // Through the app's network image cache; a failed load shows the
        // error text below, without a QML warning.
        RoundedNetworkImage {
            id: photo
            objectName: "photo"
            // Laid out at the picture's own size; scale does the fitting.
            width: Math.max(1, pictureSize.width)
            height: Math.max(1, pictureSize.height)
            source: ImageUtils.imageSource(preview.imageUrl)
            fit: "fill"
            transformOrigin: Item.Center
            // Once the status, the size and the scales that follow from it
            // have all settled: on a first load from the network the status
            // comes before the size is laid out.
            onStatusChanged: if (status === RoundedNetworkImage.Ready) Qt.callLater(viewport.fit)
            onWidthChanged: Qt.callLater(viewport.fit)
            onHeightChanged: Qt.callLater(viewport.fit)
            onScaleChanged: {
                const bounded = Math.max(viewport.fitScale, Math.min(viewport.maxScale, scale))
                if (bounded !== scale)
                    scale = bounded
            }

            PinchHandler {
                target: photo
                minimumScale: viewport.fitScale
                maximumScale: viewport.maxScale
            }
            DragHandler {
                objectName: "panHandler"
                target: photo
                enabled: viewport.zoomed
            }
        }

        WheelHandler {
            target: photo
            property: "scale"
            acceptedModifiers: Qt.ControlModifier
            targetScaleMultiplier: 1.2
        }

        // The close swipe: only while the picture is fitted, so a zoomed
        // picture pans instead.
        DragHandler {
            id: swipe
            objectName: "swipeHandler"
            target: null
            enabled: !viewport.zoomed
            xAxis.enabled: false
            property real lastVelocity: 0
            onCentroidChanged: if (active) lastVelocity = centroid.velocity.y
            onActiveChanged: {
                if (active) {
                    lastVelocity = 0
                } else if (preview.closesOnRelease(lastVelocity)) {
                    NavigatorProxy.pop()
                }
            }
        }

        StrokeSpinner {
            anchors.centerIn: parent
            visible: photo.status === RoundedNetworkImage.Loading
            width: 32
            height: 32
        }
        Label {
            objectName: "photoError"
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: photo.status === RoundedNetworkImage.Error || preview.imageUrl === ""
            text: preview.imageUrl === "" ? "图片地址为空" : "图片加载失败"
            color: "#BBBBBB"
            font.pixelSize: 15
        }
    }

    Row {
        anchors.top: parent.top
        anchors.topMargin: ScreenMetrics.safeAreaTop + 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        spacing: 8

        ToolButton {
            objectName: "saveButton"
            width: 44
            height: 44
            enabled: !preview.saving
            ToolTip.visible: hovered
            ToolTip.text: "保存到相册"
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    visible: !preview.saving
                    name: "file_download"
                    size: 28
                    color: "#FFFFFF"
                }
                StrokeSpinner {
                    objectName: "savingSpinner"
                    anchors.centerIn: parent
                    visible: preview.saving
                    width: 24
                    height: 24
                    color: "#FFFFFF"
                }
            }
            onClicked: preview.downloadImage()
        }
        ToolButton {
            objectName: "closeButton"
            width: 44
            height: 44
            ToolTip.visible: hovered
            ToolTip.text: "关闭"
            contentItem: Icon {
                name: "close"
                size: 32
                color: "#FFFFFF"
            }
            onClicked: NavigatorProxy.pop()
        }
    }
}
