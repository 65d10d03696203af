import QtQuick
import QtQuick.Controls
import Heyin

// The me tab's profile head: name (or "立即登录"), subtitle, picture; signed
// in with a profile that could not be loaded, the stored name over an error
// with 重试.
Item {
    id: root
    property bool compact: false
    property bool signedIn: false
    property bool failed: false
    property string userName
    property string userAvatar
    readonly property real pictureSize: compact ? 45 : 80

    signal tapped()
    signal retryTapped()

    objectName: "profileHead"
    implicitHeight: pictureSize + 16

    Column {
        anchors.left: parent.left
        anchors.right: retry.visible ? retry.left : picture.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Label {
            objectName: "headTitle"
            width: parent.width
            text: root.signedIn ? root.userName : S.mineLoginNow
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: root.compact ? 16 : 18
            font.bold: true
            color: "#000000"
        }
        Label {
            objectName: "headSubtitle"
            width: parent.width
            text: !root.signedIn ? S.mineLoginTips : root.failed ? "资料加载失败" : S.mineEditProfile
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: root.compact ? 12 : 14
            color: "#666666"
        }
    }

    Item {
        id: picture
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: root.pictureSize
        height: root.pictureSize
        NormalImage {
            anchors.fill: parent
            visible: root.signedIn
            url: root.userAvatar
            radius: root.pictureSize
        }
        Icon {
            objectName: "defaultUserIcon"
            anchors.fill: parent
            visible: !root.signedIn
            asset: "images/mine/ic_user_icon_def.webp"
            size: root.pictureSize
            color: "#FFFFFF"
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
    }

    Button {
        id: retry
        objectName: "profileRetry"
        visible: root.signedIn && root.failed
        anchors.right: picture.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: "重试"
        onClicked: root.retryTapped()
    }
}
