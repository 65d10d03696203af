import QtQuick
import Heyin

// The keyboard's focus mark: a ring round the item that Tab (or Shift+Tab)
// gave the focus, so a listener who moves by keys sees where Space or Enter
// would land. The window has one (WindowKeys.focusMark) and puts it into the
// focused item; a click never shows it.
Rectangle {
    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: 1
    z: 100
    visible: false
    radius: Math.min(8, height / 2)
    color: "transparent"
    border.width: 2
    border.color: MyTheme.lightTheme.primary
}
