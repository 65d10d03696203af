import QtQuick
import QtQuick.Controls
import Heyin

// The search pill (not a text field: a tap opens the search page) and the
// message button with its unread badge.
Item {
    id: root
    required property StateHomeRecommendPage pageState
    property int msgCount: 0

    implicitHeight: 65 + ScreenMetrics.safeAreaTop

    Rectangle {
        id: pill
        objectName: "searchPill"
        x: 15
        y: ScreenMetrics.safeAreaTop + 15
        width: parent.width - 30 - 10 - message.width
        height: 35
        radius: height / 2
        color: "#F3F5FA"
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                asset: "images/support/ic_search.webp"
                size: 16
                color: "#999999"
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: S.hintRecommendSearch
                font.pixelSize: 14
                color: "#999999"
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.pageState.openSearch()
        }
    }

    Item {
        id: message
        objectName: "messageButton"
        anchors.right: parent.right
        anchors.rightMargin: 15
        anchors.verticalCenter: pill.verticalCenter
        width: 36
        height: 36
        Icon {
            anchors.centerIn: parent
            asset: "images/recommend/ic_home_rec_msg.webp"
            size: 24
            color: "#333333"
        }
        Rectangle {
            objectName: "messageBadge"
            readonly property string badge: root.pageState.badgeText(root.msgCount)
            visible: badge.length > 0
            x: parent.width - width / 2 - 6
            y: 0
            width: Math.max(height, badgeText.implicitWidth + 8)
            height: badgeText.implicitHeight + 2
            radius: height / 2
            color: "#EC5555"
            Label {
                id: badgeText
                objectName: "messageBadgeText"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: parent.badge
                color: "#FFFFFF"
                font.pixelSize: 8
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.pageState.openMessages()
        }
    }
}
