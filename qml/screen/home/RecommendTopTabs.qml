import QtQuick
import QtQuick.Controls
import Heyin

// The row of top tabs: the selected one bold in the primary colour over a
// short bar, the others grey. A tap switches the tab and scrolls it into view.
ListView {
    id: root
    required property HomeRecommendViewModel viewModel
    required property StateHomeRecommendPage pageState
    readonly property color primary: MyTheme.lightTheme.primary

    implicitHeight: 50
    orientation: ListView.Horizontal
    leftMargin: 15
    rightMargin: 15
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: viewModel.topTabList

    function scrollToTab(index) {
        if (index < 0 || width <= 0)
            return
        const target = root.pageState.tabScrollTarget(index, width,
                                                      Math.max(0, contentWidth + leftMargin + rightMargin - width))
        slide.stop()
        slide.from = contentX
        slide.to = target - leftMargin
        slide.start()
    }
    function scrollToSelected() {
        if (viewModel.selectedTabId.length === 0)
            return
        const tabs = viewModel.topTabList
        for (let i = 0; i < tabs.length; ++i) {
            if (tabs[i].id === viewModel.selectedTabId) {
                scrollToTab(i)
                return
            }
        }
    }

    NumberAnimation {
        id: slide
        target: root
        property: "contentX"
        duration: 300
        easing.type: Easing.InOutQuad
    }

    delegate: Item {
        id: tab
        required property var modelData
        required property int index
        readonly property bool selected: modelData.id === root.viewModel.selectedTabId
        objectName: "topTab"
        width: label.implicitWidth + 20
        height: 50

        Label {
            id: label
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: tab.selected ? -3 : 0
            text: tab.modelData.name
            textFormat: Text.PlainText
            font.pixelSize: tab.selected ? 17 : 15
            font.bold: tab.selected
            color: tab.selected ? root.primary : "#B3B3B3"
        }
        Rectangle {
            visible: tab.selected
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: label.bottom
            anchors.topMargin: 3
            width: 16
            height: 4
            radius: 2
            color: root.primary
        }
        MouseArea {
            anchors.fill: parent
            enabled: !tab.selected
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                root.viewModel.changeCheckedTabIndexValue(tab.modelData.id)
                root.scrollToTab(tab.index)
            }
        }
    }
}
