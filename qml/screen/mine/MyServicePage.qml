import QtQuick
import QtQuick.Controls
import Heyin

// "服务条款": the user agreement and the privacy policy, opened through "/web".
Page {
    id: root
    required property RouteEntry route

    MyServiceViewModel { id: service }

    background: Rectangle { color: "#FFFFFF" }
    header: AppTopBar { title: S.mineServiceStr }

    // The rows keep to the readable column in the middle.
    Column {
        x: PageLayout.contentX(parent.width) + 15
        width: PageLayout.contentWidth(parent.width) - 30
        Repeater {
            model: [
                { "objectName": "agreementRow", "title": S.userAgreement },
                { "objectName": "privacyRow", "title": S.privacyPolicy }
            ]
            Column {
                id: entry
                required property int index
                required property var modelData
                width: parent.width
                ItemDelegate {
                    objectName: entry.modelData.objectName
                    width: parent.width
                    height: 55
                    leftPadding: 0
                    rightPadding: 0
                    onClicked: entry.index === 0 ? service.openUserAgreement(entry.modelData.title)
                                                 : service.openPrivacyPolicy(entry.modelData.title)
                    contentItem: Item {
                        Label {
                            textFormat: Text.PlainText
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.modelData.title
                            font.pixelSize: 15
                            color: "#222222"
                        }
                        Icon {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chevron_right"
                            size: 18
                            color: "#BBBBBB"
                        }
                    }
                }
                Divider { width: parent.width }
            }
        }
    }
}
