import QtQuick
import QtQuick.Controls
import Heyin

// The programme of the playing episode: picture, name and listeners (a tap
// opens the programme) and the subscribe capsule.
Rectangle {
    id: block
    objectName: "programmeBlock"
    required property AudioPlayingViewModel vm
    readonly property var theme: MyTheme.lightTheme
    readonly property var item: AudioPlayerService.currentMediaItem
    readonly property var extras: item && item.extras ? item.extras : ({})
    readonly property bool subscribeBusy: vm.isSubscribing || vm.isSubscribeLoading

    implicitHeight: 80
    color: "#FFFFFF"
    // Nothing loaded: no programme to open or subscribe to.
    enabled: vm.hasEpisode

    MouseArea {
        objectName: "programmeTapArea"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: capsule.left
        anchors.rightMargin: 10
        onClicked: block.vm.showProgramme()

        NormalImage {
            id: avatar
            anchors.left: parent.left
            anchors.leftMargin: 15
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 48
            radius: 24
            url: block.extras.playingAuthorIcon ? String(block.extras.playingAuthorIcon) : ""
        }
        Column {
            anchors.left: avatar.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Label {
                objectName: "programmeName"
                width: parent.width
                text: block.item && block.item.artist ? block.item.artist : ""
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "#000000"
            }
            Label {
                objectName: "listenerCount"
                text: (block.extras.playingPlayCountStr ? String(block.extras.playingPlayCountStr) : "0") + " 人收听"
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: "#999999"
            }
        }
    }

    SubscribeCapsule {
        id: capsule
        anchors.right: parent.right
        anchors.rightMargin: 15
        anchors.verticalCenter: parent.verticalCenter
        opacity: block.enabled ? 1 : 0.4
        // Unknown while its ask failed: the page's error view says so.
        visible: !block.vm.subscribeStateFailed
        subscribed: block.vm.isSubscribed
        busy: block.subscribeBusy
        tapEnabled: !block.vm.isSubscribing
        onTapped: block.vm.toggleSubscription()
    }
}
