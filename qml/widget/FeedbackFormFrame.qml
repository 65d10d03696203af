import QtQuick
import QtQuick.Controls
import Heyin

// The body of both feedback forms: kinds, description, pictures, the submit
// button. A form puts its own row under the kind heading (`belowHeading`) and
// under the button (`belowSubmit`).
Item {
    id: frame
    required property FeedbackBaseViewModel vm
    property Component belowHeading: null
    property Component belowSubmit: null

    Flickable {
        id: scroll
        objectName: "feedbackScroll"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: submitArea.top
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            // One readable column in the middle, the page's background beyond it.
            x: PageLayout.contentX(scroll.width)
            width: PageLayout.contentWidth(scroll.width)

            Label {
                width: parent.width
                leftPadding: 15
                rightPadding: 15
                topPadding: 20
                bottomPadding: 10
                text: S.feedbackTypeLabel
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 18
                font.bold: true
                color: MyTheme.lightTheme.text
            }
            Loader {
                width: parent.width
                active: frame.belowHeading !== null
                sourceComponent: frame.belowHeading
            }
            FeedbackTypeGrid {
                objectName: "feedbackTypeGrid"
                width: parent.width
                types: frame.vm.typeList
                selected: frame.vm.checkTypeList
                onTypeTapped: index => frame.vm.addCheckTypeList(index)
            }
            Row {
                leftPadding: 15
                rightPadding: 15
                topPadding: 20
                bottomPadding: 10
                spacing: 5
                Label {
                    text: "*"
                    textFormat: Text.PlainText
                    font.pixelSize: 18
                    color: "#F95555"
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: S.questionLabelStr
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    font.weight: Font.Medium
                    color: MyTheme.lightTheme.text
                }
            }
            Item {
                width: parent.width
                height: inputBox.height + 20
                Rectangle {
                    id: inputBox
                    x: 15
                    y: 10
                    width: parent.width - 30
                    // 5 lines at least, 8 at most; then the text scrolls.
                    height: Math.min(Math.max(input.contentHeight, 5 * lineMetrics.height),
                                     8 * lineMetrics.height) + 24
                    radius: 8
                    color: "transparent"
                    border.width: 1
                    border.color: "#E5E5E5"

                    FontMetrics {
                        id: lineMetrics
                        font.pixelSize: 16
                    }
                    Flickable {
                        id: inputScroll
                        anchors.fill: parent
                        anchors.margins: 12
                        contentWidth: width
                        contentHeight: input.implicitHeight
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        TextArea.flickable: TextArea {
                            id: input
                            objectName: "feedbackDescription"
                            padding: 0
                            topPadding: 0
                            bottomPadding: 0
                            leftPadding: 0
                            rightPadding: 0
                            background: null
                            wrapMode: TextEdit.Wrap
                            textFormat: TextEdit.PlainText
                            font.pixelSize: 16
                            color: MyTheme.lightTheme.text
                            placeholderText: S.hintInputStr
                            placeholderTextColor: "#CCCCCC"
                            Component.onCompleted: text = frame.vm.description
                            onTextChanged: frame.vm.description = text
                        }
                    }
                }
            }
            Item { width: 1; height: 10 }
            Label {
                width: parent.width
                leftPadding: 15
                rightPadding: 15
                topPadding: 20
                bottomPadding: 10
                text: S.feedbackMaxPic
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.weight: Font.Medium
                color: MyTheme.lightTheme.text
            }
            FeedbackImageWidget {
                objectName: "feedbackImageGrid"
                width: parent.width
                paths: frame.vm.picPaths
                onAddRequested: frame.vm.choosePicture()
                onDeleteRequested: path => frame.vm.deletePic(path)
            }
        }
    }

    Item {
        id: submitArea
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: belowSubmitLoader.top
        // Less room round the button once the form is a column in a wider
        // window, so the picture cells show without scrolling at 1280x800.
        height: 55 + (PageLayout.contentWidth(width) < width ? 20 : 40)

        Button {
            id: submit
            objectName: "feedbackSubmit"
            anchors.centerIn: parent
            width: PageLayout.contentWidth(parent.width) - 40
            height: 55
            flat: true
            onClicked: frame.vm.commitFeedback()
            background: Rectangle {
                radius: 28
                color: submit.down ? Qt.darker(MyTheme.lightTheme.primary, 1.1) : MyTheme.lightTheme.primary
            }
            contentItem: Label {
                text: S.commitStr
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 18
                font.bold: true
                color: "#FFFFFF"
            }
        }
    }

    Loader {
        id: belowSubmitLoader
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        active: frame.belowSubmit !== null
        sourceComponent: frame.belowSubmit
        height: item ? item.implicitHeight : 0
    }
}
