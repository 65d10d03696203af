import QtQuick
import Heyin

// A side × side network picture, cover-filled, corners rounded by imageRadius.
Item {
    id: root
    property string url
    property real side: 64
    property real imageRadius: 0
    readonly property bool blank: ImageUtils.isBlank(url)
    // Only http(s) pictures are loaded; any other address gets the fallback at once.
    readonly property bool usable: ImageUtils.isWebAddress(url)
    readonly property bool failed: !usable || picture.status === RoundedNetworkImage.Error
    readonly property bool loaded: usable && picture.status === RoundedNetworkImage.Ready

    width: side
    height: side
    implicitWidth: side
    implicitHeight: side

    RoundedNetworkImage {
        id: picture
        anchors.fill: parent
        visible: root.usable
        source: ImageUtils.imageSource(root.url)
        decodeSize: ImageUtils.squareDecodeSize
        decodeToShownSize: true
        radius: root.imageRadius
    }

    PictureFallback {
        anchors.fill: parent
        visible: root.failed
        radius: root.imageRadius
        asset: ImageUtils.fallbackAsset(root.imageRadius, root.side)
    }
}
