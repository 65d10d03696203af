import QtQuick
import QtQuick.Window
import Heyin
Window {
    width: 640; height: 240; visible: true; color: "white"
    required property string address
    property bool withBanner: true
    property bool withSquare: false
    NormalImage { objectName: "normal"; url: address; width: 64; height: 64; radius: 5 }
    BannerImage { objectName: "banner"; x: 80; visible: withBanner; url: withBanner ? address : ""
                  requestedWidth: 300; height: 200 }
    SquareImage { objectName: "square"; x: 400; url: withSquare ? address : ""; side: 64 }
}
