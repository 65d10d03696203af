import QtQuick
import QtQuick.Window
import Heyin
// Two covers of one address, as a programme page shows them: a normal cover
// and a round one.
Window {
    width: 200; height: 100; visible: true; color: "white"
    required property string address
    NormalImage { objectName: "normal"; url: address; width: 64; height: 64; radius: 5 }
    SquareImage { objectName: "round"; x: 100; url: address; side: 48; imageRadius: 48 }
}
