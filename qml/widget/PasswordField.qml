import QtQuick
import QtQuick.Controls
import Heyin

// A password input: at most 20 characters (typed or pasted, no counter),
// shown as "•" unless the optional eye toggle reveals it. While hidden the
// text cannot be copied or cut.
TextField {
    id: field

    property bool showToggle: false
    property bool hidden: true

    signal toggleRequested()

    maximumLength: 20
    echoMode: hidden ? TextInput.Password : TextInput.Normal
    passwordCharacter: "•"
    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhHiddenText
    selectByMouse: true
    font.pixelSize: 15
    rightPadding: showToggle ? 40 : 0
    leftPadding: 0
    background: Item {}

    AbstractButton {
        objectName: "eyeToggle"
        visible: field.showToggle
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        onClicked: field.toggleRequested()
        contentItem: Icon {
            size: 20
            color: "#999999"
            name: field.hidden ? "visibility" : "visibility_off"
        }
    }
}
