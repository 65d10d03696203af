import QtQuick
import QtQuick.Controls
import Heyin

// The programme under the video: its picture, name and listeners, and the
// subscribe capsule; grey placeholders while the details load.
Rectangle {
    id: block
    objectName: "authorBlock"
    required property VideoPlayingViewModel vm
    required property bool loading

    implicitHeight: 80
    color: "#FFFFFF"

    Item {
        objectName: "authorSkeleton"
        visible: block.loading
        anchors.fill: parent
        Rectangle {
            id: skeletonCircle
            x: 15
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 48
            radius: 24
            color: "#EEEEEE"
        }
        Column {
            anchors.left: skeletonCircle.right
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Rectangle { width: 120; height: 14; radius: 3; color: "#EEEEEE" }
            Rectangle { width: 70; height: 10; radius: 3; color: "#EEEEEE" }
        }
    }

    Item {
        visible: !block.loading
        anchors.fill: parent
        NormalImage {
            id: avatar
            objectName: "authorIcon"
            x: 15
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 48
            radius: 24
            url: block.vm.authorIcon
        }
        Column {
            anchors.left: avatar.right
            anchors.leftMargin: 10
            anchors.right: capsule.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Label {
                objectName: "authorName"
                width: parent.width
                text: block.vm.artist
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "#000000"
            }
            Label {
                objectName: "listenerCount"
                text: (block.vm.playCountStr !== "" ? block.vm.playCountStr : "0") + " 人收听"
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: "#999999"
            }
        }
        SubscribeCapsule {
            id: capsule
            anchors.right: parent.right
            anchors.rightMargin: 15
            anchors.verticalCenter: parent.verticalCenter
            // Unknown while its ask failed: never drawn as "not subscribed".
            visible: !block.vm.subscribeStateFailed
            subscribed: block.vm.isSubscribed
            busy: block.vm.subscribeBusy || block.vm.isSubscribeLoading
            onTapped: block.vm.toggleSubscription()
        }
    }
}
