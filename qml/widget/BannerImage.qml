import QtQuick
import Heyin

// A banner picture of requestedWidth × height scaled by `fit` ("cover",
// "contain", "fill", ...). While loading: a grey box with a small spinner;
// blank address or failure: the grey box with the big fallback picture. An
// unbounded requestedWidth (the default) fills the width it is given.
Item {
    id: root
    property string url
    property string fit: "cover"
    property real requestedWidth: Infinity
    property real imageRadius: 0
    readonly property bool blank: ImageUtils.isBlank(url)
    // Only http(s) pictures are loaded; any other address gets the fallback at once.
    readonly property bool usable: ImageUtils.isWebAddress(url)
    readonly property bool failed: !usable || picture.status === RoundedNetworkImage.Error
    readonly property bool loading: usable && picture.status === RoundedNetworkImage.Loading
    readonly property bool loaded: usable && picture.status === RoundedNetworkImage.Ready

    width: isFinite(requestedWidth) ? requestedWidth : (parent ? parent.width : 0)
    implicitWidth: isFinite(requestedWidth) ? requestedWidth : 0
    implicitHeight: 160

    Rectangle {
        anchors.fill: parent
        visible: root.loading
        color: "#F6F6F6"
        radius: root.imageRadius
        StrokeSpinner {
            anchors.centerIn: parent
            width: 24
            height: 24
            strokeWidth: 2
            color: "#BDBDBD"
            running: root.loading
        }
    }

    RoundedNetworkImage {
        id: picture
        anchors.fill: parent
        visible: root.usable
        source: ImageUtils.imageSource(root.url)
        decodeSize: ImageUtils.bannerDecodeSize
        decodeToShownSize: true
        radius: root.imageRadius
        fit: root.fit
        // Banners are drawn at their shown size and only ever slide: whole
        // pixels, copied rather than filtered, in every step of a slide.
        smooth: false
    }

    PictureFallback {
        anchors.fill: parent
        visible: root.failed
        radius: root.imageRadius
        asset: ImageUtils.bannerFallbackAsset()
    }
}
