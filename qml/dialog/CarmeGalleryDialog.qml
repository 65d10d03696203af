import QtQuick
import QtQuick.Controls
import Heyin

// The picture chooser's panel: "选择图片" opens the picture file dialog,
// "取消" closes. The navigator's sheet frame draws the layer around it (a tap
// there closes with nothing).
Item {
    id: root
    objectName: "carmeGalleryDialog"
    required property RouteEntry route
    readonly property int dialogRadius: 10

    implicitWidth: 390
    // As tall as its rows: the sheet shows no empty band under them.
    implicitHeight: rows.implicitHeight

    CarmeGalleryViewModel {
        id: vm
        route: root.route
    }

    Column {
        id: rows
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top

        ItemDelegate {
            objectName: "galleryEntry"
            width: parent.width
            height: 50
            enabled: !vm.picking && root.route.open
            background: Rectangle { color: parent.down ? "#F2F2F2" : "transparent"; radius: root.dialogRadius }
            contentItem: Label {
                text: "选择图片"
                color: "#000000"
                font.pixelSize: 16
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: vm.selectFromGallery()
        }

        Rectangle {
            width: parent.width
            height: 8
            color: "#F5F5F5"
        }

        ItemDelegate {
            objectName: "cancelEntry"
            width: parent.width
            height: 50
            background: Rectangle { color: parent.down ? "#F2F2F2" : "transparent" }
            contentItem: Label {
                text: S.cancel
                color: "#999999"
                font.pixelSize: 16
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: vm.cancel()
        }

        Item {
            width: parent.width
            height: ScreenMetrics.safeAreaBottom + 20
        }
    }

    PictureFileDialog {
        id: fileDialog
        onAccepted: vm.picker.fileChosen(selectedFile)
        onRejected: vm.picker.fileDialogCancelled()
    }
    // The dialog lives in the window's overlay, not in this panel: it goes when the chooser goes.
    Component.onDestruction: fileDialog.close()

    Connections {
        target: vm.picker
        function onFileDialogRequested(nameFilters, folder) {
            fileDialog.currentFolder = folder
            fileDialog.open()
        }
    }
}
