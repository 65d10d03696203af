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

    // The app bar's arrow and the window's back keys both ask before leaving.
    function goBack() { vm.back() }

    background: Rectangle { color: "#FFFFFF" }
    header: AppTopBar {
        title: S.mineFeedbackStr
        backAction: function() { root.goBack() }
    }

    FeedbackFormFrame {
        anchors.fill: parent
        vm: vm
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
