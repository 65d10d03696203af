import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// A support notification: its date, then a card with the feedback's tags, who
// wrote what, and the programme it is about.
Item {
    id: root
    required property var record
    required property int recordIndex
    required property bool isLast
    // Who wrote what, and the tags ({text, color, background, small}).
    property string line
    property var tags: []

    signal tapped()
    signal longPressed()

    objectName: "feedbackRow"
    implicitHeight: column.implicitHeight

    Column {
        id: column
        x: 15
        width: parent.width - 30
        Label {
            objectName: "feedbackDate"
            textFormat: Text.PlainText
            width: parent.width
            topPadding: 15
            bottomPadding: 15
            horizontalAlignment: Text.AlignHCenter
            text: AppUtils.timeWithTToYMDHS(root.record.creationTime)
            color: "#9E9E9E"
            font.pixelSize: 12
        }
        Rectangle {
            width: parent.width
            height: card.implicitHeight + 30
            radius: 10
            color: "#FFFFFF"
            MouseArea {
                objectName: "feedbackTapArea"
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.tapped()
                onPressAndHold: root.longPressed()
            }
            ColumnLayout {
                id: card
                x: 15
                y: 15
                width: parent.width - 30
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Flow {
                        objectName: "feedbackTags"
                        Layout.fillWidth: true
                        spacing: 6
                        Repeater {
                            model: root.tags
                            Rectangle {
                                id: tagBox
                                required property var modelData
                                objectName: "feedbackTag"
                                property string text: modelData.text
                                radius: 4
                                color: modelData.background
                                width: Math.min(tagText.implicitWidth, modelData.small ? 60 : 100) + (modelData.small ? 12 : 16)
                                height: tagText.implicitHeight + (modelData.small ? 4 : 6)
                                Label {
                                    id: tagText
                                    anchors.centerIn: parent
                                    width: Math.min(implicitWidth, tagBox.modelData.small ? 60 : 100)
                                    text: tagBox.modelData.text
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: tagBox.modelData.color
                                    font.pixelSize: tagBox.modelData.small ? 11 : 12
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                    }
                    MsgUnreadMark {
                        Layout.alignment: Qt.AlignTop
                        unread: !root.record.isRead
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 0.5
                    color: "#EEEEEE"
                }
                Label {
                    objectName: "feedbackLine"
                    Layout.fillWidth: true
                    text: root.line
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppUtils.textColor(false)
                    font.pixelSize: 14
                }
                RowLayout {
                    Layout.topMargin: 12
                    Layout.fillWidth: true
                    spacing: 5
                    // Only a programme's own logo: feedback about the app has
                    // none, and the fallback's picture glyph under it read as
                    // a picture the listener had sent.
                    NormalImage {
                        objectName: "feedbackProgrammeLogo"
                        visible: !blank
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                        url: root.record.relatedComment.podcast.logoFullUrl
                        radius: 8
                    }
                    Label {
                        objectName: "feedbackProgramme"
                        Layout.fillWidth: true
                        text: root.record.relatedComment.podcast.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: "#9E9E9E"
                        font.pixelSize: 11
                    }
                }
            }
        }
    }
}
