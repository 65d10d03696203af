import QtQuick
import QtQuick.Controls
import Heyin

// The comment input of the player pages: a light-grey capsule that grows with
// its text. Enter sends, Shift+Enter starts a new line.
Rectangle {
    id: root
    objectName: "commentInput"
    property alias text: field.text
    property alias inputFocus: field.activeFocus
    property alias placeholder: field.placeholderText
    signal send()

    implicitHeight: Math.max(40, field.implicitHeight + 8)
    radius: 20
    color: "#F2F2F2"

    function dropFocus() { field.focus = false }
    function takeFocus() { field.forceActiveFocus() }

    ScrollView {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        TextArea {
            id: field
            objectName: "commentField"
            placeholderText: "写留言, 参与互动"
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            color: "#000000"
            font.pixelSize: 14
            background: null
            Keys.onReturnPressed: function(event) {
                if (event.modifiers & Qt.ShiftModifier) {
                    event.accepted = false
                    return
                }
                root.dropFocus()
                root.send()
            }
            Keys.onEnterPressed: function(event) {
                root.dropFocus()
                root.send()
            }
        }
    }
}
