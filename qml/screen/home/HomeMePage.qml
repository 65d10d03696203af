import QtQuick
import QtQuick.Controls
import Heyin

// Slot 4 of the home frame: the me tab. Opened as route "/home/me" it has no
// frame and uses a view model of its own.
Page {
    id: root
    property RouteEntry route: null
    property HomeMeViewModel viewModel: null
    readonly property HomeMeViewModel vm: viewModel ? viewModel : ownViewModel

    HomeMeViewModel { id: ownViewModel }

    background: Rectangle { color: "#FFFFFF" }

    Label {
        anchors.centerIn: parent
        text: root.vm.userId !== "" ? root.vm.userName : S.mineLoginNow
        textFormat: Text.PlainText
        font.pixelSize: 16
        color: "#000000"
    }
}
