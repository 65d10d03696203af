import QtQuick
import QtQuick.Controls
import Heyin

// "反馈" about one programme: programme feedback or a testimony.
Page {
    id: root
    required property RouteEntry route

    PodcastFeedbackViewModel {
        id: vm
        route: root.route
    }

    background: Rectangle { color: "#FFFFFF" }
    header: AppTopBar {
        title: S.mineFeedbackStr
        backAction: function() { vm.back() }
    }

    FeedbackFormFrame {
        anchors.fill: parent
        vm: vm
        active: root.StackView.status === StackView.Active
        belowHeading: Component {
            Row {
                objectName: "programmeRow"
                padding: 15
                spacing: 10
                NormalImage {
                    objectName: "programmeIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    radius: 16
                    url: vm.podcastIcon
                }
                Label {
                    objectName: "programmeName"
                    anchors.verticalCenter: parent.verticalCenter
                    text: vm.podcastName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: "#999999"
                }
            }
        }
    }

    // After the first frame: the sign-in choice for a listener who is not signed in.
    Timer {
        interval: 0
        running: true
        onTriggered: vm.checkLoginAfterFirstFrame()
    }
}
