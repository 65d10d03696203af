import QtQuick
import QtQuick.Window
import Heyin

// A round cover at an angle, as the player's disc turns it.
Window {
    width: 240; height: 240; visible: true; color: "white"
    required property string address
    required property real turn
    NormalImage {
        objectName: "round"
        x: 20; y: 20; width: 200; height: 200
        radius: width / 2
        url: address
        rotation: turn
    }
}
