import QtQuick
import Heyin

// The light grey box with a fallback picture centred and fitted inside.
Rectangle {
    id: root
    property string asset
    color: "#F6F6F6"

    Image {
        anchors.fill: parent
        source: ImageUtils.assetUrl(root.asset)
        fillMode: Image.PreserveAspectFit
        smooth: true
        asynchronous: false
    }
}
