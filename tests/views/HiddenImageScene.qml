import QtQuick
import QtQuick.Window
import Heyin
// A picture on a part of the window that is not shown yet, as on a home slot
// behind another.
Window {
    width: 320; height: 200; visible: true; color: "white"
    required property string base
    Item {
        objectName: "slot"
        anchors.fill: parent
        visible: false
        Item {
            SquareImage { objectName: "hidden"; url: base + "/media/image/avatar-03.png"; side: 48 }
        }
    }
}
