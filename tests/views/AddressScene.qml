import QtQuick
import QtQuick.Window
import Heyin
Window {
    width: 200; height: 100; visible: true; color: "white"
    required property string address
    NormalImage { objectName: "normal"; url: address; width: 64; height: 64; radius: 5 }
    RoundedNetworkImage { objectName: "raw"; x: 100; width: 64; height: 64; source: address }
}
