import QtQuick
import QtQuick.Controls
import Heyin

// "请选择喜欢的类型标签": a cloud of hot tags to pick from after registration.
Page {
    id: root
    required property RouteEntry route

    FavoriteTagsViewModel { id: vm }

    background: OnboardingBackground {}
    header: OnboardingBar { onSkipRequested: vm.skip() }

    Column {
        id: heading
        anchors.top: parent.top
        anchors.topMargin: 16
        x: (parent.width - width) / 2
        width: Math.min(parent.width - 50, 720)
        spacing: 10
        Label {
            text: S.selectorFavoriteStr
            font.pixelSize: 26
            font.bold: true
            color: "#000000"
        }
        Label {
            text: S.selectorRecTagsTipsStr
            font.pixelSize: 15
            color: "#000000"
        }
    }

    Flickable {
        id: tagsView
        // The room between the heading and the button at the bottom edge.
        readonly property real room: parent.height - y - 20 - nextButton.height - 40
        y: heading.y + heading.height + 30
        // On a wide window the button follows the tags; on a phone it keeps
        // to the bottom edge and the tags take the room above it.
        height: PageLayout.isWide(parent.width) ? Math.min(contentHeight, room) : room
        x: heading.x
        width: heading.width
        contentHeight: cloud.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Flow {
            id: cloud
            objectName: "tagCloud"
            width: parent.width
            spacing: 12
            // Flow has one spacing; the 8 more between lines come from each tag's bottom margin.
            Repeater {
                model: vm.tags
                delegate: Item {
                    id: tag
                    required property var record
                    readonly property string key: record.id
                    readonly property bool chosen: vm.checkedIds.indexOf(key) >= 0
                    objectName: "tagItem"
                    width: pill.width
                    height: pill.height + 8

                    Rectangle {
                        id: pill
                        width: Math.min(name.implicitWidth + 40, cloud.width)
                        height: 38
                        radius: height / 2
                        color: "#FFFFFF"
                        gradient: tag.chosen ? chosenFill : null
                        Gradient {
                            id: chosenFill
                            GradientStop { position: 0; color: "#8872F7" }
                            GradientStop { position: 1; color: "#4169E1" }
                        }
                        Label {
                            id: name
                            anchors.centerIn: parent
                            width: Math.min(implicitWidth, cloud.width - 40)
                            text: tag.record.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 14
                            color: tag.chosen ? "#FFFFFF" : "#9C9BA4"
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: vm.addCheckedToList(tag.key)
                        }
                    }
                }
            }
        }
    }

    AccountPillButton {
        id: nextButton
        objectName: "nextButton"
        y: PageLayout.isWide(parent.width) ? tagsView.y + tagsView.height + 20 : parent.height - height - 40
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 100, 480)
        label: S.nextStr
        onClicked: vm.next()
    }
}
