import QtQuick
import Heyin

// Text the listener can select with the mouse and copy (Ctrl+C), as on any
// desktop: read-only, plain text (texts from the server are never markup),
// wrapped. The selection goes when the text loses focus.
TextEdit {
    readOnly: true
    selectByMouse: true
    persistentSelection: false
    activeFocusOnTab: false
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    selectionColor: "#90CAF9"
    selectedTextColor: "#000000"
}
