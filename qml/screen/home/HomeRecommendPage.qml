import QtQuick
import QtQuick.Controls
import Heyin

// Slot 0 of the home frame: the recommend tab.
Page {
    id: root
    required property HomeRecommendViewModel viewModel
    property HomeParentViewModel parentViewModel: null
    // Asks the frame to show another slot (1 or 3).
    signal slotRequested(int index)

    background: Rectangle { color: "#FFFFFF" }

    Flickable {
        id: scroller
        objectName: "recommendScroller"
        anchors.fill: parent
        contentHeight: 2000
        clip: true
        Label {
            x: 16
            y: 24
            text: S.homeRecommend
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.bold: true
            color: "#000000"
        }
    }
}
