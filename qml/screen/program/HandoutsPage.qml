import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// The handouts page: a fixed heading and text.
Page {
    id: root
    required property RouteEntry route
    objectName: "HandoutsPage"
    background: Rectangle { color: "white" }

    HandoutsViewModel { id: vm }

    header: AppTopBar {
        title: S.handoutsStr
    }

    // One readable column in the middle, the page's background beyond it.
    ColumnLayout {
        x: PageLayout.contentX(parent.width)
        width: PageLayout.contentWidth(parent.width)
        height: parent.height
        spacing: 0
        Label {
            objectName: "handoutsHeading"
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            leftPadding: 15
            verticalAlignment: Text.AlignVCenter
            text: S.handoutsDetailsStr
            font.pixelSize: 16
            font.bold: true
        }
        Rectangle {
            Layout.leftMargin: 15
            Layout.preferredWidth: 30
            Layout.preferredHeight: 4
            radius: 2
            color: MyTheme.lightTheme.primary
        }
        Flickable {
            id: flick
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: body.implicitHeight + 30
            Label {
                id: body
                objectName: "handoutsText"
                x: 15
                y: 15
                width: flick.width - 30
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: "data"
                font.pixelSize: 15
            }
        }
    }
}
