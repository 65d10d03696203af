import QtQuick
import Heyin

// A network picture of width × height, cover-filled, corners rounded by
// radius (radius equal to the width: a round view). Nothing shows while it
// loads; a blank address or a failed load shows the grey fallback box.
Item {
    id: root
    property string url
    property real radius: 0
    readonly property bool blank: ImageUtils.isBlank(url)
    // Only http(s) pictures are loaded; any other address gets the fallback at once.
    readonly property bool usable: ImageUtils.isWebAddress(url)
    readonly property bool failed: !usable || picture.status === RoundedNetworkImage.Error
    readonly property bool loaded: usable && picture.status === RoundedNetworkImage.Ready

    implicitWidth: 64
    implicitHeight: 64

    RoundedNetworkImage {
        id: picture
        anchors.fill: parent
        visible: root.usable
        source: ImageUtils.imageSource(root.url)
        decodeSize: ImageUtils.normalDecodeSize
        decodeToShownSize: true
        radius: root.radius
    }

    PictureFallback {
        anchors.fill: parent
        visible: root.failed
        radius: root.radius
        asset: ImageUtils.fallbackAsset(root.radius, root.width)
    }
}
