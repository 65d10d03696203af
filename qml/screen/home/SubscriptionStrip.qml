import QtQuick
import QtQuick.Controls
import Heyin

// The programme strip of the subscription tab: covers with their update
// badges and names; a triangle under the selected one; a spinner while the
// list loads.
Rectangle {
    id: root
    required property HomeSubscriptionViewModel viewModel
    required property StateHomeSubscriptionPage pageState
    property bool compact: false
    property color primaryColor
    readonly property real coverSize: compact ? 40 : 45
    readonly property alias list: list

    height: compact ? 75 : 90
    color: "#14406AE1"
    // The strip clips, not its list: the selection's triangle sits in the
    // strip's lower margin, outside the list.
    clip: true

    StrokeSpinner {
        anchors.centerIn: parent
        width: 24
        height: 24
        strokeWidth: 2
        color: root.primaryColor
        visible: root.viewModel.isLoading
    }

    ListView {
        id: list
        objectName: "stripList"
        anchors.fill: parent
        anchors.topMargin: root.compact ? 8 : 10
        anchors.bottomMargin: root.compact ? 8 : 10
        visible: !root.viewModel.isLoading
        orientation: ListView.Horizontal
        spacing: 10
        boundsBehavior: Flickable.StopAtBounds
        model: root.viewModel.subList
        header: Item { width: 12; height: 1 }
        footer: Item { width: 12; height: 1 }

        readonly property real offset: contentX - originX
        readonly property real maxExtent: Math.max(0, contentWidth - width)

        onContentXChanged: if (moving) root.pageState.stripScrolled(offset, maxExtent)
        onContentWidthChanged: root.pageState.stripLaidOut()

        function scrollTo(target) {
            scroller.stop()
            scroller.from = contentX
            scroller.to = originX + target
            scroller.start()
        }

        NumberAnimation {
            id: scroller
            target: list
            property: "contentX"
            duration: 300
            easing.type: Easing.OutCubic
        }

        delegate: AbstractButton {
            id: item
            objectName: "stripProgramme"
            required property var modelData
            required property int index
            readonly property bool selected: index === root.viewModel.checkSubIndex
            width: root.compact ? 60 : 65
            height: list.height
            onClicked: {
                // Read before the tap: a new selection rebuilds the strip's
                // items, this one with them.
                const target = root.pageState.tapOffset(index, list.offset, list.width, list.maxExtent)
                const view = list
                root.pageState.tapProgramme(index)
                if (target >= 0)
                    view.scrollTo(target)
            }
            background: Item {}
            HoverWash { radius: 8 }
            contentItem: Item {
                NormalImage {
                    id: cover
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: root.coverSize
                    height: root.coverSize
                    radius: root.coverSize
                    url: item.modelData.podcast.logoFullUrl
                }
                Rectangle {
                    objectName: "badge"
                    visible: item.modelData.episodeRecentUpdatedCount >= 1
                    anchors.right: cover.right
                    anchors.rightMargin: -6
                    anchors.top: cover.top
                    anchors.topMargin: -4
                    width: Math.max(20, badgeText.implicitWidth + 10)
                    height: 20
                    radius: 10
                    color: "#EC5555"
                    border.color: "#FFFFFF"
                    border.width: 1
                    Label {
                        id: badgeText
                        anchors.centerIn: parent
                        text: String(item.modelData.episodeRecentUpdatedCount)
                        textFormat: Text.PlainText
                        color: "#FFFFFF"
                        font.pixelSize: 10
                    }
                }
                Label {
                    id: name
                    anchors.top: cover.bottom
                    anchors.topMargin: root.compact ? 2 : 3
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: item.modelData.podcast.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: root.compact ? 10 : 11
                    color: AppUtils.textColor()
                }
                TriangleWidget {
                    objectName: "selectionTriangle"
                    visible: item.selected
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: -(root.compact ? 8 : 10)
                    size: root.compact ? 8 : 10
                    color: root.primaryColor
                }
            }
        }
    }

    Connections {
        target: root.pageState
        function onCentreSelectionRequested() {
            list.scrollTo(root.pageState.centreOffset(root.viewModel.checkSubIndex, list.width, list.maxExtent))
        }
        function onStripScrollRequested(offset) { list.scrollTo(offset) }
    }
}
