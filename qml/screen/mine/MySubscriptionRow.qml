import QtQuick
import QtQuick.Controls
import Heyin

// One subscription: round logo with the update badge, name and one-liner,
// and the control (spinner while its request runs, plus pill to subscribe
// again, check pill to unsubscribe).
Item {
    id: root
    required property var record
    required property int recordIndex
    required property bool isLast
    property bool busy: false
    readonly property color primary: MyTheme.lightTheme.primary

    signal opened()
    signal toggled()

    objectName: "subscriptionRow"
    implicitHeight: 80

    // The whole row opens the programme; the pills take their own taps.
    MouseArea {
        objectName: "rowTapArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.opened()
    }
    HoverWash {}

    Item {
        id: logo
        x: 15
        anchors.verticalCenter: parent.verticalCenter
        width: 56
        height: 56
        NormalImage {
            objectName: "podcastLogo"
            anchors.fill: parent
            url: root.record.podcast.logoFullUrl
            radius: 28
        }
        Rectangle {
            objectName: "updateBadge"
            visible: root.record.episodeRecentUpdatedCount !== 0
            anchors.horizontalCenter: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: badgeText.implicitWidth + 10
            height: badgeText.implicitHeight + 4
            radius: height / 2
            color: "#EC5555"
            border.color: "#FFFFFF"
            border.width: 1
            Label {
                id: badgeText
                objectName: "updateBadgeText"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: String(root.record.episodeRecentUpdatedCount)
                color: "#FFFFFF"
                font.pixelSize: 10
            }
        }
    }

    Column {
        anchors.left: logo.right
        anchors.leftMargin: 10
        anchors.right: control.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Label {
            objectName: "podcastName"
            width: parent.width
            text: root.record.podcast.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 15
            font.bold: true
            color: MyTheme.lightTheme.text
        }
        Label {
            objectName: "podcastOneWord"
            width: parent.width
            text: root.record.podcast.oneWord
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 13
            color: "#999999"
        }
    }

    Item {
        id: control
        anchors.right: parent.right
        anchors.rightMargin: 15
        anchors.verticalCenter: parent.verticalCenter
        width: 64
        height: 34

        // A tap on the spinner counts as a tap on the row.
        StrokeSpinner {
            objectName: "subscribeSpinner"
            visible: root.busy
            anchors.centerIn: parent
            width: 24
            height: 24
            strokeWidth: 2
            color: root.primary
        }

        AbstractButton {
            id: pill
            objectName: root.record.unSubscribed ? "subscribePill" : "unsubscribePill"
            visible: !root.busy
            anchors.fill: parent
            onClicked: root.toggled()
            background: Rectangle {
                radius: height / 2
                color: root.record.unSubscribed ? "transparent" : root.primary
                border.width: root.record.unSubscribed ? 1 : 0
                border.color: root.primary
            }
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: root.record.unSubscribed ? "add" : "check"
                    size: 20
                    color: root.record.unSubscribed ? root.primary : "#FFFFFF"
                }
            }
        }
    }
}
