import QtQuick
import QtQuick.Controls
import Heyin

// The speed picker sheet: "取消" and "确认" above a wheel of the ten speeds.
// "确认" closes with {"data": speed}; "取消" closes with nothing.
Item {
    id: root
    objectName: "speedPickerDialog"
    required property RouteEntry route
    implicitWidth: 390
    // The wheel's last row keeps off the window's bottom edge, as the
    // picture chooser's "取消" does.
    implicitHeight: header.height + wheel.height + ScreenMetrics.safeAreaBottom + 20

    PlaybackSpeedPickerViewModel {
        id: vm
        argument: root.route.argument
    }

    Item {
        id: header
        width: parent.width
        height: 40
        ToolButton {
            objectName: "cancelButton"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            contentItem: Label { text: "取消"; color: "#999999"; font.pixelSize: 16 }
            onClicked: NavigatorProxy.pop()
        }
        ToolButton {
            objectName: "confirmButton"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            contentItem: Label { text: "确认"; color: "#2196F3"; font.pixelSize: 16 }
            onClicked: NavigatorProxy.pop(vm.confirmResult())
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#F0F0F0" }
    }

    PickerWheel {
        id: wheel
        objectName: "speedWheel"
        anchors.top: header.bottom
        height: 56 * visibleItemCount
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        model: vm.speedList
        visibleItemCount: 5
        wrap: false
        // A wheel laid out again (the sheet takes its size) puts its view back
        // on the current index.
        onHeightChanged: if (placed) Qt.callLater(function() { wheel.currentIndex = vm.selectedIndex })
        // The wheel reports index 0 while its model arrives: only turns made
        // after it stands on the opening speed select.
        property bool placed: false
        function place() {
            currentIndex = vm.selectedIndex
            placed = true
        }
        // Placed once the wheel has its items, or it draws index 0 at the centre.
        Component.onCompleted: Qt.callLater(place)
        onCurrentIndexChanged: if (placed) vm.selectedIndex = currentIndex
        delegate: Item {
            required property var modelData
            required property int index
            width: wheel.width
            height: 56
            opacity: 1.0 - Math.abs(Tumbler.displacement) / (wheel.visibleItemCount / 2)
            PlaybackSpeedDisplayWidget {
                anchors.centerIn: parent
                speed: parent.modelData
                size: 48
            }
        }
    }
}
