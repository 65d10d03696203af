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

    Rectangle {
        id: capsule
        objectName: "subscribeCapsule"
        anchors.right: parent.right
        anchors.rightMargin: 15
        anchors.verticalCenter: parent.verticalCenter
        width: 72
        height: 30
        radius: 15
        color: block.vm.isSubscribed ? block.theme.primary : "#FFFFFF"
        border.width: block.vm.isSubscribed ? 0 : 1
        border.color: block.theme.primary
        Accessible.role: Accessible.Button
        Accessible.name: capsuleText.text

        Label {
            id: capsuleText
            objectName: "subscribeText"
            visible: !block.subscribeBusy
            anchors.centerIn: parent
            text: block.vm.isSubscribed ? S.subscribedStr : S.addSubscription
            font.pixelSize: 13
            color: block.vm.isSubscribed ? "#FFFFFF" : block.theme.primary
        }
        Item {
            visible: block.subscribeBusy
            anchors.centerIn: parent
            width: 60
            height: 20
            StrokeSpinner {
                objectName: "subscribeSpinner"
                anchors.centerIn: parent
                width: 16
                height: 16
                strokeWidth: 2
                color: block.vm.isSubscribed ? "#FFFFFF" : block.theme.primary
            }
        }
        MouseArea {
            anchors.fill: parent
            enabled: !block.vm.isSubscribing
            onClicked: block.vm.toggleSubscription()
        }
    }
}
