import QtQuick
import QtQuick.Controls
import Heyin

// One running download: title with its state button, programme line, sizes
// with the live speed, and the progress bar. Long press asks to delete it.
Item {
    id: row
    required property int index
    required property string episodeId
    required property string name
    required property string logoFullUrl
    required property string podcastName
    required property double totalSize
    required property double shownDownloaded
    required property double shownFraction
    required property int shownStatus
    required property string speedText
    required property bool isLatest
    required property string stateIcon
    property DownloadManagerViewModel vm

    readonly property color primary: MyTheme.lightTheme.primary

    width: ListView.view ? ListView.view.width : 0
    height: 111

    MouseArea {
        anchors.fill: parent
        pressAndHoldInterval: 500
        onPressAndHold: row.vm.showDownloadingDelete(row.episodeId)
    }

    Column {
        anchors.fill: parent
        anchors.leftMargin: 15
        anchors.rightMargin: 15
        anchors.topMargin: 12
        spacing: 8

        // _buildTitleRow
        Item {
            width: parent.width
            height: Math.max(titleText.implicitHeight, 28)
            Label {
                id: titleText
                anchors.left: parent.left
                anchors.right: stateButton.left
                anchors.rightMargin: 10
                text: row.name
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.bold: true
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                color: "#222222"
            }
            AbstractButton {
                id: stateButton
                objectName: "stateButton"
                anchors.right: parent.right
                anchors.top: parent.top
                width: 28
                height: 28
                onClicked: row.vm.taskButtonTapped(row.episodeId, row.shownStatus)
                contentItem: Icon {
                    objectName: "stateIcon"
                    size: 26
                    color: row.primary
                    asset: row.stateIcon
                }
            }
        }

        // _buildPodcastInfoRow
        Row {
            spacing: 5
            NormalImage { width: 16; height: 16; url: row.logoFullUrl; radius: 2 }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: row.podcastName
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: "#999999"
            }
        }

        // _buildDownloadInfoRow
        Item {
            width: parent.width
            height: 16
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    asset: "images/recommend/ic_home_save.webp"
                    size: 10
                    color: "#999999"
                }
                Label {
                    objectName: "sizeText"
                    textFormat: Text.PlainText
                    text: AppUtils.convertBytesToMB(row.shownDownloaded) + "/" + AppUtils.convertBytesToMB(row.totalSize)
                    font.pixelSize: 12
                    color: "#999999"
                }
            }
            Label {
                objectName: "speedText"
                textFormat: Text.PlainText
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: row.isLatest
                text: row.speedText
                font.pixelSize: 12
                color: row.primary
            }
        }

        // _buildProgressBar
        Rectangle {
            objectName: "progressTrack"
            width: parent.width
            height: 4
            radius: 2
            color: "#EEF1FA"
            Rectangle {
                objectName: "progressFill"
                width: parent.width * row.shownFraction
                height: parent.height
                radius: 2
                color: row.primary
            }
        }
    }

    Divider {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: "#E8E8E8"
    }
}
