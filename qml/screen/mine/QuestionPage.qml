import QtQuick
import QtQuick.Controls
import Heyin

// "常见问题": fixed questions that open and close one by one.
Page {
    id: root
    required property RouteEntry route

    QuestionViewModel { id: questions }

    background: Rectangle { color: "#FFFFFF" }
    header: AppTopBar { title: S.mineQuestionStr }

    ListView {
        id: list
        objectName: "questionList"
        anchors.fill: parent
        model: questions.count
        // The entries are fixed: a pull has nothing to refresh and springs back.
        delegate: Column {
            id: entry
            required property int index
            readonly property bool open: questions.expanded.indexOf(index) >= 0
            x: PageLayout.contentX(ListView.view.width)
            width: PageLayout.contentWidth(ListView.view.width)
            padding: 15
            spacing: 10

            Item {
                objectName: "questionRow" + entry.index
                width: entry.width - 30
                height: 24
                TapHandler { onTapped: questions.addIndexToList(entry.index) }
                Label {
                    textFormat: Text.PlainText
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 30
                    text: questions.question
                    font.pixelSize: 15
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: "#222222"
                }
                Icon {
                    objectName: "arrow"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    asset: entry.open ? "images/mine/ic_arrow_up.webp" : "images/mine/ic_arrow_right.webp"
                    size: 16
                    color: "#999999"
                }
            }
            Label {
                objectName: "answer" + entry.index
                textFormat: Text.PlainText
                visible: entry.open
                width: entry.width - 30
                text: questions.answer
                wrapMode: Text.Wrap
                font.pixelSize: 14
                lineHeight: 1.3
                color: "#666666"
            }
            Divider { width: entry.width - 30 }
        }
    }
}
