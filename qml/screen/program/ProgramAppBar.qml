import QtQuick
import QtQuick.Controls
import Heyin

// The floating bar of the programme page: back, share and feedback. Its white
// background follows the bar alpha; above 127 the buttons turn plain.
Rectangle {
    id: root
    required property ProgramDetailsViewModel vm
    readonly property bool plain: vm.barAlpha > 127
    readonly property color iconColor: plain ? "#000000" : "#FFFFFF"
    readonly property color circleColor: plain ? "transparent" : Qt.rgba(0, 0, 0, 0.3)

    objectName: "programAppBar"
    height: ScreenMetrics.safeAreaTop + 56
    color: Qt.rgba(1, 1, 1, vm.barAlpha / 255)

    // The controls keep to the page's readable column, over its banner.
    readonly property real columnX: PageLayout.contentX(width)
    readonly property real columnWidth: PageLayout.contentWidth(width)

    Rectangle {
        x: root.columnX + 15
        y: ScreenMetrics.safeAreaTop + 4
        width: 48
        height: 48
        radius: 24
        color: root.circleColor
        IosBackButton {
            objectName: "backButton"
            anchors.fill: parent
            color: root.iconColor
        }
    }

    Row {
        objectName: "appBarActions"
        anchors.right: parent.right
        anchors.rightMargin: root.width - root.columnX - root.columnWidth + 15
        y: ScreenMetrics.safeAreaTop + 4
        spacing: 8

        Rectangle {
            width: 48
            height: 48
            radius: 24
            color: root.circleColor
            ToolButton {
                id: shareButton
                objectName: "shareButton"
                anchors.fill: parent
                contentItem: Icon {
                    asset: root.plain ? "images/support/ic_share_b.webp" : "images/support/ic_share_w.webp"
                    size: 22
                    color: root.iconColor
                }
                onClicked: root.vm.tapShare(shareButton)
            }
        }
        Rectangle {
            width: 48
            height: 48
            radius: 24
            color: root.circleColor
            ToolButton {
                objectName: "feedbackButton"
                anchors.fill: parent
                contentItem: Icon {
                    asset: "images/support/ic_comment.webp"
                    size: 22
                    color: root.iconColor
                }
                onClicked: root.vm.tapFeedback()
            }
        }
    }
}
