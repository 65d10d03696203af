import QtQuick
import QtQuick.Controls
import Heyin

// The recommended programmes after registration: one tap subscribes.
Page {
    id: root
    required property RouteEntry route
    readonly property color primary: MyTheme.lightTheme.primary

    RecSubProgramViewModel { id: vm }

    background: OnboardingBackground {}
    header: OnboardingBar { onSkipRequested: vm.goHome() }

    GridView {
        id: grid
        objectName: "programmeGrid"
        readonly property real gap: 15
        // A phone's two columns of square cards; a wide window adds columns
        // rather than growing the cards.
        readonly property int columns: PageLayout.gridColumns(width - gap, 200, gap, 2)
        anchors.top: parent.top
        anchors.bottom: homeButton.top
        anchors.bottomMargin: 20
        width: PageLayout.wideContentWidth(parent.width)
        anchors.horizontalCenter: parent.horizontalCenter
        // Cells carry the gap on their right, so the left margin matches it.
        leftMargin: gap
        topMargin: gap
        bottomMargin: gap
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        cellWidth: Math.floor((width - gap) / columns)
        cellHeight: cellWidth
        model: vm.programmes
        delegate: Item {
            id: cell
            required property var record
            readonly property string key: record.id
            readonly property bool subscribed: vm.subscribedIds.indexOf(key) >= 0
            width: grid.cellWidth
            height: grid.cellHeight

            Rectangle {
                objectName: "programmeCard"
                width: parent.width - grid.gap
                height: parent.height - grid.gap
                radius: 10
                color: "#FFFFFF"

                Column {
                    anchors.centerIn: parent
                    width: parent.width - 20
                    spacing: Math.max(8, (parent.height - 50 - 28 - 20) / 4)
                    NormalImage {
                        objectName: "programmeLogo"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 50
                        height: 50
                        radius: 50
                        url: cell.record.logoFullUrl
                    }
                    Label {
                        width: parent.width
                        text: cell.record.name
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 14
                        font.bold: true
                        color: "#000000"
                    }
                    AbstractButton {
                        objectName: "subscribePill"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 50
                        height: 28
                        checked: cell.subscribed
                        onClicked: vm.togglePodcast(cell.key)
                        background: Rectangle {
                            radius: 14
                            color: cell.subscribed ? root.primary : "#FFFFFF"
                            border.width: cell.subscribed ? 0 : 1
                            border.color: root.primary
                        }
                        contentItem: Icon {
                            asset: cell.subscribed ? "images/login/ic_login_checked.webp"
                                                   : "images/login/ic_login_sub_add.webp"
                            size: 18
                            color: cell.subscribed ? "#FFFFFF" : root.primary
                        }
                    }
                }
            }
        }
    }

    AccountPillButton {
        id: homeButton
        objectName: "homeButton"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 100, 480)
        height: 48
        label: S.goToHomeStr
        onClicked: vm.goHome()
    }
}
