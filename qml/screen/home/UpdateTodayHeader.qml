import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// The dated header of today's updates: "12/13" with the month large, the
// tips line and "播放全部".
Rectangle {
    id: root
    property string monthText
    property string dayText
    signal playAll()

    gradient: Gradient {
        GradientStop { position: 0.0; color: "#3A5BD9" }
        GradientStop { position: 1.0; color: "#7C9BFF" }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: ScreenMetrics.safeAreaTop + 48
        anchors.bottomMargin: 16
        // The band spans the window; its texts start where the rows start.
        anchors.leftMargin: PageLayout.contentX(root.width) + 20

        Row {
            Layout.alignment: Qt.AlignLeft
            Label {
                objectName: "monthText"
                text: root.monthText
                textFormat: Text.PlainText
                font.pixelSize: 44
                font.bold: true
                color: "#FFFFFF"
            }
            Label {
                objectName: "dayText"
                // On the large month's baseline.
                height: parent.height
                verticalAlignment: Text.AlignBottom
                bottomPadding: 9
                text: "/" + root.dayText
                textFormat: Text.PlainText
                font.pixelSize: 16
                color: "#FFFFFF"
            }
        }
        Label {
            text: S.updateTodayTipsStr
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: "#FFFFFF"
        }
        AbstractButton {
            objectName: "playAllButton"
            Layout.preferredHeight: 32
            Layout.preferredWidth: playRow.implicitWidth + 8
            onClicked: root.playAll()
            background: Item {}
            contentItem: Row {
                id: playRow
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    asset: "images/recommend/ic_home_rec_play.webp"
                    size: 21
                    color: "#FFFFFF"
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: S.playAllStr
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    color: "#FFFFFF"
                }
            }
        }
    }
}
