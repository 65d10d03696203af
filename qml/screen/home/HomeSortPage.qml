import QtQuick
import QtQuick.Controls
import Heyin

// Slot 3 of the home frame: the category tab.
Page {
    id: root
    required property HomeSortViewModel viewModel

    background: Rectangle { color: "#FFFFFF" }

    Label {
        anchors.centerIn: parent
        text: S.homeSort
        textFormat: Text.PlainText
        font.pixelSize: 16
        color: "#000000"
    }
}
