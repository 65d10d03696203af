import QtQuick
import Heyin

// One glyph of the bundled Material Design icon font, chosen by its ligature
// name (`name: "play_arrow"`) or by the app's picture name
// (`asset: "images/home/ic_home_rec_s.webp"`, mapped in Icons).
Text {
    id: root

    property string name
    property string asset
    property real size: 24

    width: size
    height: size
    text: name !== "" ? name : Icons.forAsset(asset)
    textFormat: Text.PlainText
    font.family: Icons.family
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    color: "#333333"
    Accessible.ignored: true
}
