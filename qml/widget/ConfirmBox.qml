import QtQuick
import QtQuick.Controls
import Heyin

// The body of a confirmation dialog: a centred message over a row of two
// buttons split by a hairline. The dialog file around it sets the size.
Item {
    id: root

    property string message
    property real buttonRowHeight: 45
    property int confirmWeight: Font.Normal
    property string cancelText: S.cancel
    property string confirmText: S.confirmStr
    property color confirmColor: MyTheme.lightTheme.primary

    signal cancelled()
    signal confirmed()

    Label {
        objectName: "message"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: divider.top
        anchors.margins: 16
        text: root.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 16
        color: "#333333"
    }

    Rectangle {
        id: divider
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttons.top
        height: 1
        color: "#EEEEEE"
    }

    Item {
        id: buttons
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: root.buttonRowHeight

        ConfirmBoxButton {
            objectName: "cancelButton"
            anchors.left: parent.left
            anchors.right: separator.left
            height: parent.height
            text: root.cancelText
            textColor: "#666666"
            onClicked: root.cancelled()
        }
        Rectangle {
            id: separator
            anchors.horizontalCenter: parent.horizontalCenter
            width: 1
            height: root.buttonRowHeight
            color: "#EEEEEE"
        }
        ConfirmBoxButton {
            objectName: "confirmButton"
            anchors.left: separator.right
            anchors.right: parent.right
            height: parent.height
            text: root.confirmText
            textColor: root.confirmColor
            fontWeight: root.confirmWeight
            onClicked: root.confirmed()
        }
    }
}
