import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// "深度链接演示": build, validate, open and copy the app's deep links by hand.
Page {
    id: root
    required property RouteEntry route
    objectName: "DeepLinkDemoPage"
    readonly property color barColor: "#1976D2"
    background: Rectangle { color: "#F5F5F5" }

    DeepLinkDemoViewModel {
        id: vm
        route: root.route
    }

    header: Rectangle {
        width: root.width
        height: 56 + tabs.height
        color: root.barColor
        IosBackButton {
            objectName: "topBarBack"
            x: 0
            y: (56 - height) / 2
            visible: NavigatorProxy.canPop()
            color: "#FFFFFF"
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            y: (56 - height) / 2
            text: "深度链接演示"
            font.pixelSize: 17
            font.bold: true
            color: "#FFFFFF"
        }
        TabBar {
            id: tabs
            objectName: "demoTabs"
            y: 56
            // Over the cards' column; the bar's colour spans the window.
            x: PageLayout.contentX(parent.width)
            width: PageLayout.contentWidth(parent.width)
            background: Rectangle { color: root.barColor }
            Repeater {
                model: ["生成链接", "测试链接", "示例链接", "使用说明"]
                TabButton {
                    required property int index
                    required property string modelData
                    objectName: "demoTab" + index
                    text: modelData
                    contentItem: Label {
                        textFormat: Text.PlainText
                        text: parent.text
                        horizontalAlignment: Text.AlignHCenter
                        color: tabs.currentIndex === parent.index ? "#FFFFFF" : "#BBDEFB"
                        font.pixelSize: 14
                        font.bold: tabs.currentIndex === parent.index
                    }
                }
            }
        }
    }

    component Card: Rectangle {
        id: card
        default property alias content: column.data
        property string heading
        // The cards keep to the readable column in the middle.
        width: parent ? PageLayout.contentWidth(parent.width) - 32 : 300
        x: parent ? PageLayout.contentX(parent.width) + 16 : 16
        height: column.implicitHeight + 32
        radius: 8
        color: "#FFFFFF"
        border.color: "#E0E0E0"
        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 10
            Label {
                textFormat: Text.PlainText
                text: card.heading
                font.pixelSize: 17
                font.bold: true
                color: "#212121"
            }
        }
    }

    component InputField: ColumnLayout {
        property alias label: labelText.text
        property alias hint: field.placeholderText
        property alias text: field.text
        property alias field: field
        Layout.fillWidth: true
        spacing: 4
        Label {
            id: labelText
            font.bold: true
            font.pixelSize: 14
            color: "#212121"
        }
        TextField {
            id: field
            Layout.fillWidth: true
            selectByMouse: true
            font.pixelSize: 14
        }
    }

    // Drawn by itself: Material's raised button needs a layer effect the
    // software renderer leaves out.
    component WideButton: AbstractButton {
        id: wide
        Layout.fillWidth: true
        implicitHeight: 40
        font.pixelSize: 14
        background: Rectangle {
            radius: 6
            color: wide.pressed ? Qt.darker(root.barColor, 1.2) : root.barColor
        }
        contentItem: Label {
            textFormat: Text.PlainText
            text: wide.text
            font: wide.font
            color: "#FFFFFF"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    StackLayout {
        anchors.fill: parent
        currentIndex: tabs.currentIndex

        // ---- 生成链接 ----
        Flickable {
            objectName: "generateTab"
            contentWidth: width
            contentHeight: generateCard.height + 32
            clip: true
            ScrollBar.vertical: ScrollBar {}
            Card {
                id: generateCard
                y: 16
                heading: "🔗 生成深度链接"
                InputField {
                    id: podcastField
                    objectName: "podcastIdField"
                    label: "播客ID"
                    hint: "输入播客ID"
                    text: vm.samplePodcastId
                }
                WideButton {
                    objectName: "generatePodcastButton"
                    text: "生成播客链接"
                    onClicked: vm.copyToClipboard(DeepLinkUtils.generatePodcastLink(podcastField.text), "播客链接")
                }
                InputField {
                    id: episodeField
                    objectName: "episodeIdField"
                    label: "Episode ID"
                    hint: "输入Episode ID"
                    text: vm.sampleEpisodeId
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    WideButton {
                        objectName: "generateEpisodeButton"
                        text: "生成Episode链接"
                        onClicked: vm.copyToClipboard(DeepLinkUtils.generateEpisodeLink(episodeField.text, false, -1),
                                                      "Episode链接")
                    }
                    WideButton {
                        objectName: "generateAutoplayButton"
                        text: "自动播放链接"
                        onClicked: vm.copyToClipboard(DeepLinkUtils.generateEpisodeLink(episodeField.text, true, 30),
                                                      "自动播放链接")
                    }
                }
                InputField {
                    id: albumField
                    objectName: "albumIdField"
                    label: "专辑ID"
                    hint: "输入专辑ID"
                    text: vm.sampleAlbumId
                }
                WideButton {
                    objectName: "generateAlbumButton"
                    text: "生成专辑链接"
                    onClicked: vm.copyToClipboard(DeepLinkUtils.generateAlbumLink(albumField.text), "专辑链接")
                }
                InputField {
                    id: keywordField
                    objectName: "keywordField"
                    label: "搜索关键词"
                    hint: "输入搜索关键词"
                    text: vm.sampleKeyword
                }
                WideButton {
                    objectName: "generateSearchButton"
                    text: "生成搜索链接"
                    onClicked: vm.copyToClipboard(DeepLinkUtils.generateSearchLink(keywordField.text), "搜索链接")
                }
            }
        }

        // ---- 测试链接 ----
        Flickable {
            objectName: "testTab"
            contentWidth: width
            contentHeight: testCard.height + 32
            clip: true
            Card {
                id: testCard
                y: 16
                heading: "🧪 测试深度链接"
                InputField {
                    id: customField
                    objectName: "customLinkField"
                    label: "自定义链接"
                    hint: "输入完整的深度链接URL"
                    text: vm.initialCustomLink
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    WideButton {
                        objectName: "testLinkButton"
                        text: "测试链接"
                        onClicked: vm.testDeepLink(customField.text)
                        contentItem: Item {
                            Row {
                                anchors.centerIn: parent
                                spacing: 6
                                Icon { anchors.verticalCenter: parent.verticalCenter; name: "play_arrow"; size: 18; color: "#FFFFFF" }
                                Label { anchors.verticalCenter: parent.verticalCenter; text: "测试链接"; color: "#FFFFFF"; font.pixelSize: 14 }
                            }
                        }
                    }
                    WideButton {
                        objectName: "validateLinkButton"
                        text: "验证链接"
                        onClicked: vm.showValidation(customField.text)
                        contentItem: Item {
                            Row {
                                anchors.centerIn: parent
                                spacing: 6
                                Icon { anchors.verticalCenter: parent.verticalCenter; name: "check"; size: 18; color: "#FFFFFF" }
                                Label { anchors.verticalCenter: parent.verticalCenter; text: "验证链接"; color: "#FFFFFF"; font.pixelSize: 14 }
                            }
                        }
                    }
                }
                Label {
                    Layout.topMargin: 8
                    text: "📝 测试说明："
                    font.bold: true
                    font.pixelSize: 14
                }
                Repeater {
                    model: ["• 测试链接：点击后会尝试导航到对应页面", "• 验证链接：检查URL格式是否正确，显示解析结果",
                            "• 支持的格式请参考\"示例链接\"和\"使用说明\"标签页"]
                    Label {
                        textFormat: Text.PlainText
                        required property string modelData
                        Layout.fillWidth: true
                        text: modelData
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: "#616161"
                    }
                }
            }
        }

        // ---- 示例链接 ----
        Flickable {
            objectName: "exampleTab"
            contentWidth: width
            contentHeight: exampleCard.height + 32
            clip: true
            ScrollBar.vertical: ScrollBar {}
            Card {
                id: exampleCard
                y: 16
                heading: "📋 示例链接"
                Repeater {
                    model: vm.examples
                    Rectangle {
                        id: example
                        required property var modelData
                        Layout.fillWidth: true
                        implicitHeight: exampleColumn.implicitHeight + 24
                        radius: 6
                        color: "#F5F5F5"
                        ColumnLayout {
                            id: exampleColumn
                            x: 12
                            y: 12
                            width: parent.width - 24
                            spacing: 6
                            Label { textFormat: Text.PlainText; text: example.modelData.title; font.bold: true; font.pixelSize: 14 }
                            Label {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: example.modelData.description
                                wrapMode: Text.Wrap
                                font.pixelSize: 13
                                color: "#757575"
                            }
                            Rectangle {
                                objectName: "exampleLinkBox"
                                property string link: example.modelData.link
                                Layout.fillWidth: true
                                implicitHeight: linkText.implicitHeight + 12
                                radius: 4
                                color: "#E3F2FD"
                                Label {
                                    id: linkText
                                    x: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - 40
                                    text: example.modelData.link
                                    textFormat: Text.PlainText
                                    wrapMode: Text.WrapAnywhere
                                    font.pixelSize: 12
                                    color: "#1565C0"
                                }
                                Icon {
                                    anchors.right: parent.right
                                    anchors.rightMargin: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "content_copy"
                                    size: 16
                                    color: "#1565C0"
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: vm.copyToClipboard(example.modelData.link, "示例链接")
                                }
                            }
                        }
                    }
                }
            }
        }

        // ---- 使用说明 ----
        Flickable {
            objectName: "guideTab"
            contentWidth: width
            contentHeight: guideCard.height + 32
            clip: true
            ScrollBar.vertical: ScrollBar {}
            Card {
                id: guideCard
                y: 16
                heading: "📖 使用说明"
                Repeater {
                    model: vm.guideItems
                    ColumnLayout {
                        id: guide
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 4
                        Label { textFormat: Text.PlainText; text: guide.modelData.title; font.bold: true; font.pixelSize: 14 }
                        Repeater {
                            model: guide.modelData.lines
                            Label {
                                required property string modelData
                                objectName: "guideLine"
                                Layout.fillWidth: true
                                text: modelData
                                textFormat: Text.PlainText
                                wrapMode: Text.WrapAnywhere
                                font.pixelSize: 13
                                color: "#616161"
                            }
                        }
                    }
                }
            }
        }
    }
}
