import QtQuick
import QtQuick.Controls
import Heyin

// Over the whole tab while its data failed: nothing below can be used until
// "重试" refreshes.
Rectangle {
    id: root
    property string message
    signal retry()

    color: Qt.rgba(0, 0, 0, 0.3)

    // Swallows every press, so the search bar and the tabs below stay untouched.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        objectName: "errorBox"
        anchors.centerIn: parent
        width: Math.min(parent.width - 60, 300)
        height: box.implicitHeight + 40
        radius: 12
        color: "#FFFFFF"
        Column {
            id: box
            anchors.centerIn: parent
            width: parent.width - 40
            spacing: 14
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "error_outline"
                size: 48
                color: "#E53935"
            }
            Label {
                objectName: "errorMessage"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.message
                textFormat: Text.PlainText
                font.pixelSize: 15
                color: MyTheme.lightTheme.text
            }
            // Drawn by hand: Material's raised button draws its background
            // through a layer effect that the software renderer leaves out.
            Button {
                id: retryButton
                objectName: "errorRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "重试"
                leftPadding: 24
                rightPadding: 24
                topPadding: 8
                bottomPadding: 8
                onClicked: root.retry()
                contentItem: Label {
                    textFormat: Text.PlainText
                    text: retryButton.text
                    color: "white"
                    font.pixelSize: 15
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitWidth: 88
                    implicitHeight: 36
                    radius: 4
                    color: retryButton.pressed ? Qt.darker(MyTheme.lightTheme.primary, 1.1) : MyTheme.lightTheme.primary
                }
            }
        }
    }
}
