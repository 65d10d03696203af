import QtQuick
import QtQuick.Controls

// A Tumbler that a mouse drives as well as a finger: each notch of the wheel
// turns it one item (the small steps of a fine-grained wheel or a touchpad
// add up to a notch), and a click on an item turns to it. A drag still flicks.
// Qt's own wheel handling scrolls by pixels and snaps to wherever that ends,
// which read as ignoring the wheel.
Tumbler {
    id: wheel
    wrap: false

    function stepBy(steps) {
        if (wheel.count > 0)
            wheel.currentIndex = Math.max(0, Math.min(wheel.count - 1, wheel.currentIndex + steps))
    }

    // Above the tumbler's view, so the wheel reaches it first; the tap only
    // watches (a press still starts the view's drag).
    Item {
        anchors.fill: parent
        z: 1
        // Eighths of a degree turned but not yet a whole notch.
        property real notchRest: 0

        WheelHandler {
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: function(event) {
                parent.notchRest += event.angleDelta.y
                const notches = Math.trunc(parent.notchRest / 120)
                if (notches !== 0) {
                    parent.notchRest -= notches * 120
                    wheel.stepBy(-notches)
                }
            }
        }
        TapHandler {
            onTapped: function(eventPoint) {
                const row = wheel.height / wheel.visibleItemCount
                wheel.stepBy(Math.round((eventPoint.position.y - wheel.height / 2) / row))
            }
        }
    }
}
