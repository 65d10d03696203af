import QtQuick
import QtQuick.Controls
import Heyin

// One finished download. A tap opens it (in edit mode too); in edit mode the
// check box at the right toggles its selection.
Item {
    id: row
    required property int index
    required property var modelData
    property DownloadManagerViewModel vm

    readonly property string episodeId: modelData.episodeId ? modelData.episodeId : ""
    readonly property bool current: episodeId !== "" && episodeId === vm.currentEpisodeId
    readonly property bool selected: vm.selection.indexOf(episodeId) >= 0

    width: ListView.view ? ListView.view.width : 0
    height: Math.min(110, content.implicitHeight + 24)

    // Under the check box, which takes its own taps.
    MouseArea {
        objectName: "rowArea"
        anchors.fill: parent
        onClicked: row.vm.openCompleted(row.index)
        Rectangle {
            anchors.fill: parent
            color: parent.pressed ? "#0A000000" : "transparent"
        }
    }

    Item {
        anchors.fill: parent
        Column {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 15
            anchors.rightMargin: 15
            anchors.topMargin: 12
            spacing: 8

            Item {
                width: parent.width
                height: nameText.implicitHeight
                Label {
                    id: nameText
                    objectName: "nameText"
                    anchors.left: parent.left
                    anchors.right: row.vm.isEdit ? checkBox.left : parent.right
                    anchors.rightMargin: row.vm.isEdit ? 10 : 0
                    text: row.modelData.name ? row.modelData.name : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.bold: true
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    color: AppUtils.textColor(row.current)
                }
                AbstractButton {
                    id: checkBox
                    objectName: "checkBox"
                    visible: row.vm.isEdit
                    anchors.right: parent.right
                    anchors.top: parent.top
                    width: 24
                    height: 24
                    onClicked: row.vm.toggleSelection(row.episodeId)
                    contentItem: Icon {
                        size: 20
                        color: row.selected ? MyTheme.lightTheme.primary : "#BBBBBB"
                        asset: row.selected ? "images/mine/ic_mine_download_checked.webp"
                                            : "images/mine/ic_mine_download_check.webp"
                    }
                }
            }

            Row {
                spacing: 5
                NormalImage {
                    width: 16; height: 16; radius: 2
                    url: row.modelData.logoFullUrl ? row.modelData.logoFullUrl : ""
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.podcastName ? row.modelData.podcastName : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: "#999999"
                }
            }

            Row {
                spacing: 3
                Icon { anchors.verticalCenter: parent.verticalCenter; asset: "images/recommend/ic_home_save.webp"; size: 12; color: "#999999" }
                Label {
                    textFormat: Text.PlainText
                    text: AppUtils.convertBytesToMB(row.modelData.totalSize)
                    font.pixelSize: 12
                    color: "#999999"
                }
                Item { width: 7; height: 1 }
                Icon { anchors.verticalCenter: parent.verticalCenter; asset: "images/recommend/ic_home_timer.webp"; size: 12; color: "#999999" }
                Label {
                    textFormat: Text.PlainText
                    text: AppUtils.convertTimeStrWithT(row.modelData.publishDate ? row.modelData.publishDate : "")
                    font.pixelSize: 12
                    color: "#999999"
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
}
