import QtQuick
import QtQuick.Controls
import Heyin

// "反馈": the app feedback form, with the support address under the button.
Page {
    id: root
    required property RouteEntry route

    MyFeedbackViewModel {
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
        belowSubmit: Component {
            Column {
                objectName: "supportRow"
                topPadding: 0
                bottomPadding: 15
                spacing: 4
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "如需进一步帮助，请联系客服："
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: "#757575"
                }
                Label {
                    objectName: "supportEmail"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: vm.supportEmail
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.underline: true
                    color: MyTheme.lightTheme.primary
                    TapHandler { onTapped: vm.copySupportEmail() }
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
