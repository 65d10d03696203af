import QtQuick
import QtQuick.Controls
import Heyin

// The "获取验证码" label at the end of a code row, in the primary colour; its
// text follows the form's countdown.
AbstractButton {
    id: button
    property string label
    implicitWidth: text.implicitWidth + 8
    implicitHeight: 36
    contentItem: Label {
        id: text
        text: button.label
        textFormat: Text.PlainText
        font.pixelSize: 14
        color: MyTheme.lightTheme.primary
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
    }
}
