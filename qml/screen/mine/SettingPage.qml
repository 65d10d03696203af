import QtQuick
import QtQuick.Controls
import Heyin

// "设置": cache clearing, network configuration and, signed in, the account rows.
Page {
    id: root
    required property RouteEntry route

    SettingViewModel { id: settings }
    StackView.onActivated: settings.refresh()

    background: Rectangle { color: "#FFFFFF" }
    header: AppTopBar { title: S.settingStr }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 30
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            x: PageLayout.contentX(parent.width) + 15
            y: 15
            width: PageLayout.contentWidth(parent.width) - 30

            SettingRow {
                objectName: "cleanRow"
                label: S.cleanCacheStr
                actionText: S.cleanAll
                actionColor: "#F95555"
                onActivated: settings.askCleanCache()
            }
            SettingRow {
                objectName: "networkRow"
                label: "提高网络稳定性"
                actionItem: Component { Icon { name: "crop_free"; size: 22; color: "#666666" } }
                onActivated: settings.openNetworkStability()
            }
            Rectangle { objectName: "settingDivider"; width: parent.width; height: 1; color: "#E8E8E8" }
            SettingRow {
                objectName: "deleteAccountRow"
                visible: settings.loggedIn
                label: S.deleteAccountStr
                actionText: "删除"
                actionColor: "#F95555"
                wholeRow: true
                onActivated: settings.openAccountDeletion()
            }
            Rectangle {
                objectName: "settingDivider"
                visible: settings.loggedIn
                width: parent.width
                height: 1
                color: "#E8E8E8"
            }
            SettingRow {
                objectName: "logoutRow"
                visible: settings.loggedIn
                label: S.logoutStr
                actionText: S.exitStr
                actionColor: "#AAAAAA"
                wholeRow: true
                onActivated: settings.logout()
            }
        }
    }
}
