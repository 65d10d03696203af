import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// "下载管理": running downloads on the first tab, finished ones on the second.
Page {
    id: root
    required property RouteEntry route
    readonly property color primary: MyTheme.lightTheme.primary

    DownloadManagerViewModel { id: downloads }
    Component.onCompleted: downloads.start()

    background: Rectangle { color: "#FFFFFF" }

    header: Column {
        width: root.width
        AppTopBar {
            width: parent.width
            title: S.downloadManagerStr
            actions: [
                ToolButton {
                    objectName: "editAction"
                    text: downloads.isEdit ? S.cancel : S.editStr
                    font.pixelSize: 15
                    onClicked: downloads.changeIsEditValue()
                }
            ]
        }
        // The two tab titles with a rounded bar under the selected one.
        Item {
            width: parent.width
            height: 40
            Row {
                anchors.centerIn: parent
                spacing: 40
                Repeater {
                    model: downloads.tabTitles
                    AbstractButton {
                        id: tab
                        required property int index
                        required property string modelData
                        objectName: "tab" + index
                        width: Math.max(tabLabel.implicitWidth, 50)
                        height: 40
                        onClicked: swipe.currentIndex = index
                        contentItem: Item {
                            Label {
                                id: tabLabel
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                anchors.verticalCenterOffset: -3
                                text: tab.modelData
                                font.pixelSize: 15
                                font.bold: swipe.currentIndex === tab.index
                                color: swipe.currentIndex === tab.index ? root.primary : "#999999"
                            }
                            Rectangle {
                                anchors.horizontalCenter: parent.horizontalCenter
                                anchors.bottom: parent.bottom
                                anchors.bottomMargin: 2
                                visible: swipe.currentIndex === tab.index
                                width: tab.index === 0 ? 50 : 40
                                height: 4
                                radius: 2
                                color: root.primary
                            }
                        }
                    }
                }
            }
        }
    }

    SwipeView {
        id: swipe
        objectName: "tabs"
        // One readable column in the middle, the page's background beyond it.
        x: PageLayout.contentX(parent.width)
        width: PageLayout.contentWidth(parent.width)
        height: parent.height
        clip: true
        onCurrentIndexChanged: downloads.changeTabIndex(currentIndex)

        // The running downloads.
        Item {
            ListView {
                id: taskList
                objectName: "taskList"
                anchors.fill: parent
                visible: downloads.tasks.received
                model: downloads.tasks
                boundsBehavior: Flickable.StopAtBounds
                delegate: DownloadTaskRow { vm: downloads }
            }
            StrokeSpinner {
                anchors.centerIn: parent
                width: 28
                height: 28
                visible: !downloads.tasks.received && !downloads.tasks.ended
                running: visible
            }
            // Also once a list came and it holds nothing: a blank tab reads as broken.
            Label {
                objectName: "tasksEmpty"
                anchors.centerIn: parent
                visible: downloads.tasks.ended || (downloads.tasks.received && taskList.count === 0)
                text: "暂无下载任务"
                color: "#999999"
                font.pixelSize: 15
            }
        }

        // The finished downloads.
        Item {
            ListView {
                id: completedList
                objectName: "completedList"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: downloads.isEdit ? editBar.top : parent.bottom
                clip: true
                model: downloads.completedRows
                delegate: DownloadCompletedRow { vm: downloads }
                PullToRefresh {
                    target: completedList
                    onRefresh: downloads.reloadCompleted()
                }
            }
            // Nothing finished (or all of it cleared with the cache): said, not a blank tab.
            Label {
                objectName: "completedEmpty"
                anchors.centerIn: completedList
                visible: completedList.count === 0
                text: "暂无已完成的下载"
                color: "#999999"
                font.pixelSize: 15
            }
            Column {
                id: editBar
                objectName: "editBar"
                visible: downloads.isEdit
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                Divider { width: parent.width }
                Row {
                    width: parent.width
                    height: 45
                    ConfirmBoxButton {
                        objectName: "selectAllButton"
                        width: parent.width / 2
                        height: parent.height
                        text: S.selectorAllStr
                        onClicked: downloads.checkedAll()
                    }
                    ConfirmBoxButton {
                        objectName: "deleteButton"
                        width: parent.width / 2
                        height: parent.height
                        text: S.deleteStr
                        textColor: root.primary
                        onClicked: downloads.deleteSelected()
                    }
                }
            }
        }
    }
}
