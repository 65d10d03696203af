import QtQuick
import QtQuick.Window
import Heyin
Window {
    width: 640; height: 480; visible: true; color: "white"
    required property string base
    Row {
        x: 10; y: 10; spacing: 10
        NormalImage { objectName: "cover"; url: base + "/media/image/banner-01.png"; width: 64; height: 64; radius: 5 }
        NormalImage { objectName: "avatar"; url: base + "/media/image/nope.png"; width: 40; height: 40; radius: 40 }
        NormalImage { objectName: "blank"; url: "   "; width: 64; height: 64; radius: 5 }
        SquareImage { objectName: "square"; url: base + "/media/image/avatar-01.png"; side: 48; imageRadius: 48 }
    }
    // A fractional size, as a banner gets from its carousel's share of the width.
    NormalImage { objectName: "fractional"; x: 400; y: 90; width: 100.67; height: 60.67; radius: 10
                  url: base + "/media/image/banner-01.png" }
    BannerImage { objectName: "loadingBanner"; x: 10; y: 90; requestedWidth: 300; height: 110; imageRadius: 8
                  url: base + "/media/image/banner-02.png" }
    Item {
        x: 0; y: 210; width: 640; height: 110
        BannerImage { objectName: "failedBanner"; height: 110; imageRadius: 8; url: base + "/media/image/nope-2.png" }
    }
    TriangleWidget { objectName: "triangle"; x: 10; y: 340; size: 10; color: "#4169E1" }
    TextHighlight {
        objectName: "highlight"; x: 30; y: 335; width: 600
        font.pixelSize: 16
        fullText: "回复 <img src=\"" + base + "/media/image/avatar-02.png\"> <b>不加粗</b> 回复"
        keyword: "回复"
        highlightBold: true
    }
}
