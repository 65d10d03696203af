import QtQuick
import QtQuick.Controls
import Heyin

// "正在加载音频...": a dark box with a white spinner while an episode loads.
// The opener closes it.
Item {
    id: root
    required property RouteEntry route
    implicitWidth: 140
    implicitHeight: 130

    Rectangle {
        objectName: "audioLoadingBox"
        anchors.fill: parent
        radius: 10
        color: Qt.rgba(0, 0, 0, 0.87)

        Column {
            anchors.centerIn: parent
            spacing: 15
            StrokeSpinner {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 36
                color: "#FFFFFF"
                strokeWidth: 3
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "正在加载音频..."
                color: "#FFFFFF"
                font.pixelSize: 14
            }
        }
    }
}
