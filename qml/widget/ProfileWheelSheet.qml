import QtQuick
import QtQuick.Controls
import Heyin

// The body of the profile's wheel sheets: a light-grey bar with "取消" and
// "确认" over a wheel of the view model's labels, starting on the first.
Item {
    id: sheet
    required property var viewModel

    Rectangle {
        id: bar
        objectName: "wheelBar"
        width: parent.width
        height: 50
        color: "#F5F5F5"
        ToolButton {
            objectName: "cancelButton"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            contentItem: Label { text: S.cancel; color: "#999999"; font.pixelSize: 16 }
            onClicked: NavigatorProxy.pop()
        }
        ToolButton {
            objectName: "confirmButton"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            contentItem: Label { text: "确认"; color: "#2196F3"; font.pixelSize: 16 }
            onClicked: NavigatorProxy.pop(sheet.viewModel.confirmResult())
        }
    }

    PickerWheel {
        id: wheel
        objectName: "profileWheel"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 40 * visibleItemCount
        visibleItemCount: 5
        wrap: false
        model: sheet.viewModel.labels
        onCurrentIndexChanged: sheet.viewModel.selectedPosition = currentIndex
        delegate: Label {
            textFormat: Text.PlainText
            required property var modelData
            required property int index
            width: wheel.width
            height: 40
            text: modelData
            color: "#000000"
            font.pixelSize: 18
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            opacity: 1.0 - Math.abs(Tumbler.displacement) / (wheel.visibleItemCount / 2)
        }
    }
}
