import QtQuick
import QtQuick.Controls
import Heyin

// The file dialog of the picture chooser and the scanner's "相册": folders and
// pictures of one folder, every text, size and date in Chinese (Qt's own
// dialog shows English words, sizes and dates whatever the language). A tap
// opens a folder or selects a picture, a double tap or "打开" takes it.
// Answers with accepted() (selectedFile) or rejected(), once per opening.
Popup {
    id: root
    objectName: "pictureFileDialog"

    property string title: "选择图片"
    // Where it opens; empty: the Pictures folder.
    property url currentFolder
    property url selectedFile
    signal accepted()
    signal rejected()

    property bool answered: false
    readonly property bool narrow: parent ? parent.width < 600 : true

    parent: Overlay.overlay
    // Above the picture chooser's sheet, which is made after it.
    z: 1000
    modal: true
    focus: true
    dim: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    width: parent ? (narrow ? parent.width : Math.min(720, parent.width - 96)) : 390
    height: parent ? (narrow ? parent.height : Math.min(640, parent.height - 96)) : 640
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0

    function accept() {
        if (root.selectedFile.toString() === "")
            return
        root.answered = true
        root.accepted()
        root.close()
    }

    onAboutToShow: {
        root.answered = false
        root.selectedFile = ""
        folderModel.refresh()
        list.currentIndex = -1
        list.positionViewAtBeginning()
    }
    onClosed: {
        if (!root.answered) {
            root.answered = true
            root.rejected()
        }
    }

    // A wheel over the list reaches it even when this dialog is opened over
    // another modal popup (the picture chooser's sheet).
    WheelRelay {
        target: list
        active: root.opened
    }

    PictureFolderModel {
        id: folderModel
        folder: root.currentFolder
        onFolderChanged: {
            root.selectedFile = ""
            list.currentIndex = -1
        }
    }

    background: Rectangle {
        color: "white"
        radius: root.narrow ? 0 : 10
    }

    contentItem: Item {
        Keys.onReturnPressed: root.accept()
        Keys.onEnterPressed: root.accept()
        Keys.onBackPressed: event => {
            if (folderModel.parentFolder.toString() !== "")
                root.currentFolder = folderModel.parentFolder
        }

        Label {
            id: titleLabel
            objectName: "pictureFileDialogTitle"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 52
            leftPadding: 16
            rightPadding: 16
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.bold: true
            color: "#000000"
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }

        // Where we are: up one folder, the folder's name, the two places.
        Item {
            id: places
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: titleLabel.bottom
            height: 44

            ToolButton {
                id: upButton
                objectName: "pictureFileDialogUp"
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                enabled: folderModel.parentFolder.toString() !== ""
                Accessible.name: "上一级"
                contentItem: Icon { name: "arrow_upward"; size: 22; color: upButton.enabled ? "#333333" : "#BDBDBD" }
                onClicked: root.currentFolder = folderModel.parentFolder
            }
            Label {
                objectName: "pictureFileDialogFolder"
                anchors.left: upButton.right
                anchors.leftMargin: 4
                anchors.right: chips.left
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                text: folderModel.folderName
                textFormat: Text.PlainText
                font.pixelSize: 15
                color: "#333333"
                elide: Text.ElideMiddle
            }
            Row {
                id: chips
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Repeater {
                    model: [
                        { name: "pictureFileDialogPictures", text: "图片", folder: folderModel.picturesFolder },
                        { name: "pictureFileDialogHome", text: "主文件夹", folder: folderModel.homeFolder }
                    ]
                    delegate: Button {
                        required property var modelData
                        objectName: modelData.name
                        flat: true
                        height: 40
                        leftPadding: 10
                        rightPadding: 10
                        text: modelData.text
                        font.pixelSize: 14
                        onClicked: root.currentFolder = modelData.folder
                    }
                }
            }
        }

        Rectangle {
            id: topRule
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: places.bottom
            height: 1
            color: "#EEEEEE"
        }

        ListView {
            id: list
            objectName: "pictureFileList"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: topRule.bottom
            anchors.bottom: bottomRule.top
            clip: true
            model: folderModel
            currentIndex: -1
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { objectName: "pictureFileListScrollBar" }

            delegate: ItemDelegate {
                id: row
                required property int index
                required property string name
                required property url fileUrl
                required property bool isFolder
                required property string detail
                objectName: "pictureFileRow"
                width: ListView.view.width
                height: 60
                highlighted: ListView.isCurrentItem
                background: Rectangle {
                    color: row.highlighted ? "#E3F0FF" : (row.down || row.hovered ? "#F5F5F5" : "transparent")
                }
                contentItem: Item {
                    Icon {
                        id: kind
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        name: row.isFolder ? "folder" : "image"
                        size: 28
                        color: row.isFolder ? "#F4B400" : "#6A8CAF"
                    }
                    Label {
                        objectName: "pictureFileName"
                        anchors.left: kind.right
                        anchors.leftMargin: 12
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.topMargin: 2
                        text: row.name
                        textFormat: Text.PlainText
                        font.pixelSize: 15
                        color: "#000000"
                        elide: Text.ElideMiddle
                    }
                    Label {
                        objectName: "pictureFileDetail"
                        anchors.left: kind.right
                        anchors.leftMargin: 12
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 2
                        text: row.detail
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: "#888888"
                        elide: Text.ElideRight
                    }
                }
                onClicked: {
                    if (row.isFolder) {
                        root.currentFolder = row.fileUrl
                    } else {
                        list.currentIndex = row.index
                        root.selectedFile = row.fileUrl
                    }
                }
                onDoubleClicked: {
                    if (!row.isFolder) {
                        root.selectedFile = row.fileUrl
                        root.accept()
                    }
                }
            }
        }

        Label {
            objectName: "pictureFileListEmpty"
            anchors.centerIn: list
            visible: list.count === 0
            text: "这个文件夹里没有图片"
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: "#999999"
        }

        Rectangle {
            id: bottomRule
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: footer.top
            height: 1
            color: "#EEEEEE"
        }

        Item {
            id: footer
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: root.narrow ? ScreenMetrics.safeAreaBottom : 0
            height: 60

            Label {
                objectName: "pictureFileFilter"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: buttons.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: "只显示图片文件"
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: "#888888"
                elide: Text.ElideRight
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Button {
                    objectName: "pictureFileCancel"
                    flat: true
                    text: S.cancel
                    font.pixelSize: 15
                    onClicked: root.close()
                }
                Button {
                    objectName: "pictureFileOpen"
                    highlighted: true
                    enabled: root.selectedFile.toString() !== ""
                    text: "打开"
                    font.pixelSize: 15
                    onClicked: root.accept()
                }
            }
        }
    }
}
