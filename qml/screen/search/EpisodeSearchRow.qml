import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// An episode row of the search lists.
Item {
    id: root
    required property var record
    required property int recordIndex
    required property bool isLast
    property string playingEpisodeId
    property real horizontalInset: 12
    property real verticalInset: 8
    property bool dividerUnderLast: true
    property bool showProgramme: true
    readonly property bool current: playingEpisodeId.length > 0 && record.id === playingEpisodeId

    signal tapped()

    objectName: "episodeRow"
    implicitHeight: content.implicitHeight + 2 * verticalInset + 1

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: root.horizontalInset
        anchors.rightMargin: root.horizontalInset
        anchors.topMargin: root.verticalInset
        anchors.bottomMargin: root.verticalInset + 1
        spacing: 10
        NormalImage {
            Layout.preferredWidth: 64
            Layout.preferredHeight: 64
            url: root.record.logoFullUrl
            radius: 6
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                Layout.fillWidth: true
                text: root.record.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 15
                font.bold: true
                color: root.current ? MyTheme.lightTheme.primary : "#212121"
            }
            RowLayout {
                visible: root.showProgramme
                spacing: 6
                NormalImage {
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    url: root.record.podcast.logoFullUrl
                    radius: 9
                }
                Label {
                    Layout.fillWidth: true
                    text: root.record.podcast.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: "#757575"
                }
            }
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: root.horizontalInset
        anchors.rightMargin: root.horizontalInset
        anchors.bottom: parent.bottom
        height: 1
        color: "#EEEEEE"
        visible: root.dividerUnderLast || !root.isLast
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
