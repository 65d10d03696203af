import QtQuick
import Heyin

// Text the listener can select with the mouse and copy (Ctrl+C), as on any
// desktop: read-only, plain text (texts from the server are never markup),
// wrapped. The selection goes when the text loses focus. With
// maximumLineCount set, the lines past it are cut off.
TextEdit {
    id: root

    property int maximumLineCount: 0

    readonly property real lineHeight: lineCount > 0 ? contentHeight / lineCount : contentHeight
    readonly property bool cut: maximumLineCount > 0 && lineCount > maximumLineCount

    readOnly: true
    selectByMouse: true
    persistentSelection: false
    activeFocusOnTab: false
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    selectionColor: "#90CAF9"
    selectedTextColor: "#000000"
    height: cut ? Math.ceil(lineHeight * maximumLineCount) : implicitHeight
    clip: cut
}
