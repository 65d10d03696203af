import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// One past feedback: tags, date, the programme concerned, the text and the
// numbers of pictures and replies. A tap opens its thread.
Item {
    id: root
    required property var record
    required property int recordIndex
    required property FeedbackHistoryViewModel vm
    readonly property bool programme: record.hasPodcast
    readonly property int pictures: record.attachments.length

    objectName: "feedbackCard"
    implicitHeight: card.height + 16

    Rectangle {
        // The card's soft shadow: black at 5 %, 2 down.
        x: card.x
        y: card.y + 2
        width: card.width
        height: card.height
        radius: 16
        color: Qt.rgba(0, 0, 0, 0.05)
    }
    Rectangle {
        id: card
        x: 16
        y: 8
        width: root.width - 32
        height: content.implicitHeight + 32
        radius: 16
        color: tap.pressed ? "#F5F5F5" : "#FFFFFF"

        TapHandler {
            id: tap
            onTapped: root.vm.openThread(root.record.id)
        }

        ColumnLayout {
            id: content
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    Repeater {
                        model: root.vm.tagsFor(root.record)
                        delegate: Rectangle {
                            id: tagBox
                            required property var modelData
                            objectName: "feedbackTag"
                            readonly property string text: modelData.text
                            readonly property bool small: modelData.small
                            width: Math.min(tagLabel.implicitWidth + (small ? 12 : 16), small ? 60 : 100)
                            height: tagLabel.implicitHeight + (small ? 4 : 8)
                            radius: 6
                            color: modelData.background
                            Label {
                                id: tagLabel
                                anchors.centerIn: parent
                                width: Math.min(implicitWidth, parent.width - (tagBox.small ? 12 : 16))
                                text: tagBox.modelData.text
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: tagBox.small ? 11 : 12
                                font.weight: Font.DemiBold
                                color: tagBox.modelData.color
                            }
                        }
                    }
                }
                Label {
                    objectName: "feedbackDate"
                    Layout.alignment: Qt.AlignTop
                    text: root.vm.formatDate(root.record.creationTime)
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: "#9E9E9E"
                }
            }

            Rectangle {
                objectName: "feedbackProgramme"
                visible: root.programme
                Layout.maximumWidth: parent.width
                implicitWidth: programmeRow.implicitWidth + 24
                implicitHeight: programmeRow.implicitHeight + 16
                radius: 12
                color: Qt.rgba(0x9C / 255, 0x27 / 255, 0xB0 / 255, 0.05)
                RowLayout {
                    id: programmeRow
                    x: 12
                    y: 8
                    width: parent.width - 24
                    spacing: 10
                    Item {
                        Layout.preferredWidth: 24
                        Layout.preferredHeight: 24
                        NormalImage {
                            id: logo
                            anchors.fill: parent
                            visible: !failed
                            radius: 6
                            url: root.record.podcast.logoFullUrl
                        }
                        Rectangle {
                            objectName: "defaultPodcastIcon"
                            anchors.fill: parent
                            visible: logo.failed
                            radius: 6
                            color: "#E1BEE7"
                            Icon {
                                anchors.centerIn: parent
                                name: "podcasts"
                                size: 14
                                color: "#8E24AA"
                            }
                        }
                    }
                    Label {
                        objectName: "feedbackProgrammeName"
                        Layout.fillWidth: true
                        text: root.record.podcast.name !== "" ? root.record.podcast.name : "未知播客"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: "#7B1FA2"
                    }
                }
            }

            Label {
                objectName: "feedbackText"
                Layout.fillWidth: true
                text: root.record.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 3
                lineHeight: 1.5
                font.pixelSize: 14
                color: "#424242"
            }

            Row {
                visible: root.pictures > 0 || root.record.replyCount > 0
                spacing: 4
                Icon {
                    visible: root.pictures > 0
                    name: "image"
                    size: 16
                    color: "#9E9E9E"
                }
                Label {
                    objectName: "feedbackPictureCount"
                    visible: root.pictures > 0
                    text: root.pictures + " 张图片"
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: "#757575"
                }
                Item {
                    visible: root.pictures > 0 && root.record.replyCount > 0
                    width: 12
                    height: 1
                }
                Icon {
                    visible: root.record.replyCount > 0
                    name: "chat_bubble_outline"
                    size: 16
                    color: "#9E9E9E"
                }
                Label {
                    objectName: "feedbackReplyCount"
                    visible: root.record.replyCount > 0
                    text: root.record.replyCount + " 条回复"
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: "#757575"
                }
            }
        }
    }
}
