import QtQuick
import QtQuick.Controls
import Heyin

// "账户删除": the request form, or the status of the request once there is one.
Page {
    id: root
    required property RouteEntry route

    AccountDeletionViewModel { id: vm }

    background: Rectangle { color: "#F7F8FA" }
    header: AppTopBar { title: "账户删除" }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: vm.loading
        running: vm.loading
    }

    // Both bodies stay alive, so the typed reason and password and the ticked
    // box survive a request and its withdrawal.
    Flickable {
        objectName: "deletionForm"
        anchors.fill: parent
        visible: !vm.loading && !vm.hasRequest
        contentHeight: form.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        AccountDeletionForm {
            id: form
            vm: vm
            y: 16
            width: Math.min(root.width - 32, 640)
            x: (root.width - width) / 2
        }
    }

    Flickable {
        objectName: "deletionStatus"
        anchors.fill: parent
        visible: !vm.loading && vm.hasRequest
        contentHeight: status.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        AccountDeletionStatusView {
            id: status
            vm: vm
            y: 16
            width: Math.min(root.width - 32, 640)
            x: (root.width - width) / 2
        }
    }
}
