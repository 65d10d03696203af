import QtQuick
import QtQuick.Controls
import Heyin

// Slot 1 of the home frame: the subscription tab.
Page {
    id: root
    required property HomeSubscriptionViewModel viewModel
    property HomeParentViewModel parentViewModel: null

    background: Rectangle { color: "#FFFFFF" }

    Label {
        anchors.centerIn: parent
        text: S.homeSubscription
        textFormat: Text.PlainText
        font.pixelSize: 16
        color: "#000000"
    }
}
