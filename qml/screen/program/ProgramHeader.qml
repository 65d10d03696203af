import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// The programme page's header: the blurred banner, the info card that
// overlaps it, and the tab bar with the search pill.
Item {
    id: root
    required property ProgramDetailsViewModel vm
    property bool landscape: false
    property bool shortWindow: false
    property bool wide: false
    property bool expanded: false
    signal toggleDescription()

    readonly property real bannerHeight: !landscape ? 140 : (shortWindow ? 80 : 100)
    readonly property real overlap: !landscape ? 70 : (shortWindow ? 40 : 50)
    readonly property real gapBelowBanner: (!landscape ? 15 : 8) + overlap
    readonly property real tabBarHeight: !landscape ? 50 : 42
    readonly property real coverSize: !landscape ? (wide ? 50 : 48) : (shortWindow ? 40 : 48)
    readonly property real cardTop: bannerHeight - 0.6 * overlap
    readonly property var programme: vm.programme
    readonly property color primary: MyTheme.lightTheme.primary
    readonly property int lineLimit: landscape ? 2 : 4
    // In a low landscape window the description and its toggle stay hidden.
    readonly property bool descriptionAllowed: !shortWindow

    implicitHeight: tabBar.y + tabBar.height

    // ---- banner ----
    Item {
        id: banner
        objectName: "programBanner"
        width: parent.width
        y: ScreenMetrics.safeAreaTop
        height: root.bannerHeight
        clip: true
        NormalImage {
            id: bannerPicture
            anchors.fill: parent
            url: root.programme.logoFullUrl
            // The software renderer draws no shader effects: the plain cover then.
            visible: blur.status !== Loader.Ready
        }
        Loader {
            id: blur
            objectName: "programBannerBlurLoader"
            anchors.fill: parent
            // Unknown until the header is in a window: decided once it is.
            active: GraphicsInfo.api !== GraphicsInfo.Unknown && GraphicsInfo.api !== GraphicsInfo.Software
            source: "ProgramBannerBlur.qml"
            onLoaded: item.source = bannerPicture
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.3) }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.5) }
            }
        }
    }

    // ---- info card ----
    Rectangle {
        id: card
        objectName: "programCard"
        x: 15
        y: banner.y + root.cardTop
        width: parent.width - 30
        height: cardContent.implicitHeight + 24
        radius: 10
        color: "white"
        border.color: "#EEEEEE"

        RowLayout {
            id: cardContent
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 10

            SquareImage {
                objectName: "programCover"
                url: root.programme.logoFullUrl
                side: root.coverSize
                imageRadius: 6
                Layout.alignment: Qt.AlignTop
            }
            ColumnLayout {
                spacing: 6
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true
                    Label {
                        objectName: "programTitle"
                        text: root.programme.name
                        textFormat: Text.PlainText
                        font.pixelSize: 17
                        font.bold: true
                        color: "#000000"
                        wrapMode: Text.Wrap
                        maximumLineCount: root.lineLimit
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                    }
                    ProgramSubscribeChip {
                        vm: root.vm
                        Layout.alignment: Qt.AlignTop
                    }
                }
                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true
                    Label {
                        objectName: "programSummary"
                        text: root.programme.oneWord
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: "#888888"
                        wrapMode: Text.Wrap
                        maximumLineCount: root.lineLimit
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "descriptionToggle"
                        visible: root.descriptionAllowed
                        text: root.expanded ? "收起 ▴" : "详细介绍 ▾"
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: root.primary
                        Layout.alignment: Qt.AlignTop
                        MouseArea {
                            anchors.fill: parent
                            anchors.margins: -6
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.toggleDescription()
                        }
                    }
                }
                Label {
                    objectName: "programDescription"
                    visible: root.descriptionAllowed && root.expanded
                    text: root.vm.descriptionText
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: "#888888"
                    lineHeight: 1.3
                    wrapMode: Text.Wrap
                    maximumLineCount: root.landscape ? 4 : 10000
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
        }
    }

    // ---- tab bar ----
    Rectangle {
        id: tabBar
        objectName: "programTabBar"
        y: Math.max(banner.y + root.bannerHeight + root.gapBelowBanner, card.y + card.height + 10)
        width: parent.width
        height: root.tabBarHeight
        color: "white"

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 15
            anchors.verticalCenter: parent.verticalCenter
            spacing: 24
            Repeater {
                model: [
                    { label: "单集", program: true, name: "episodeTab" },
                    { label: "合集", program: false, name: "albumTab" }
                ]
                delegate: Item {
                    id: tab
                    required property var modelData
                    readonly property bool selected: root.vm.isProgram === modelData.program
                    objectName: modelData.name
                    width: tabLabel.implicitWidth
                    height: root.tabBarHeight
                    Label {
                        id: tabLabel
                        textFormat: Text.PlainText
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.verticalCenterOffset: -3
                        text: tab.modelData.label
                        font.pixelSize: 16
                        font.bold: tab.selected
                        color: tab.selected ? root.primary : "#000000"
                    }
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.top: tabLabel.bottom
                        anchors.topMargin: 4
                        width: 20
                        height: 3
                        radius: 2
                        color: tab.selected ? root.primary : "transparent"
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.vm.tapTab(tab.modelData.program)
                    }
                }
            }
        }

        Rectangle {
            objectName: "searchPill"
            anchors.right: parent.right
            anchors.rightMargin: 15
            anchors.verticalCenter: parent.verticalCenter
            width: 120
            height: 26
            radius: 13
            color: "#F5F5F5"
            Row {
                anchors.centerIn: parent
                spacing: 4
                Icon { name: "search"; size: 16; color: "#A9A6A6"; anchors.verticalCenter: parent.verticalCenter }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: S.hintRecommendSearch
                    font.pixelSize: 12
                    color: "#A9A6A6"
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.vm.openSearch()
            }
        }
    }
}
