import QtQuick
import Heyin

// The keyboard's mark on one of the app's own buttons: a ring round the
// button while it holds focus that came from the keyboard (Tab), so a
// listener who moves by keys sees where Space or Enter would land. A click
// never shows it (a click leaves no focus on a button anyway).
Rectangle {
    // The button it marks; by default the item it sits in.
    property Item control: parent

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: 1
    z: 100
    visible: !!control && control.visualFocus === true
    radius: Math.min(8, height / 2)
    color: "transparent"
    border.width: 2
    border.color: MyTheme.lightTheme.primary
}
