import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// The search bar of the search pages: a rounded light-grey box with a search
// icon, the keyword box (search action on Enter), a clear button and, when
// asked for, a blue magnifier; "取消" to its right. Typing triggers nothing.
Item {
    id: root
    property alias text: field.text
    property bool showSearchButton: false
    property alias field: field

    signal submitted()
    signal cleared()
    signal cancelled()

    implicitWidth: 390
    implicitHeight: 100

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 15
        anchors.rightMargin: 5
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            Layout.alignment: Qt.AlignVCenter
            radius: 20
            color: "#F2F3F5"

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                spacing: 4
                Icon {
                    name: "search"
                    size: 20
                    color: "#9E9E9E"
                }
                TextField {
                    id: field
                    objectName: "keywordField"
                    Layout.fillWidth: true
                    placeholderText: "搜索相关内容"
                    background: null
                    font.pixelSize: 15
                    inputMethodHints: Qt.ImhNoPredictiveText
                    onAccepted: root.submitted()
                }
                ToolButton {
                    objectName: "clearButton"
                    Layout.preferredWidth: 48
                    Layout.preferredHeight: 48
                    visible: field.text.length > 0
                    contentItem: Item { Icon { anchors.centerIn: parent; name: "close"; size: 18; color: "#9E9E9E" } }
                    onClicked: root.cleared()
                }
                ToolButton {
                    objectName: "searchButton"
                    Layout.preferredWidth: 48
                    Layout.preferredHeight: 48
                    visible: root.showSearchButton
                    contentItem: Item { Icon { anchors.centerIn: parent; name: "search"; size: 22; color: "#2196F3" } }
                    onClicked: root.submitted()
                }
            }
        }
        ToolButton {
            objectName: "cancelButton"
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            text: "取消"
            font.pixelSize: 15
            onClicked: root.cancelled()
        }
    }
}
