import QtQuick
import QtQuick.Controls

// A Tumbler that a mouse drives as well as a finger: each notch of the wheel
// turns it one item (the small steps of a fine-grained wheel add up to a
// notch), a touchpad turns it one item for each row height the fingers move,
// and a click on an item turns to it. A drag still flicks. Qt's own wheel
// handling scrolls by pixels and snaps to wherever that ends, which read as
// ignoring the wheel.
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
        // The wheel itself takes Tab and turns by the arrows.
        property bool tabStop: false
        // Eighths of a degree turned but not yet a whole notch, and a
        // touchpad's pixels not yet a whole row.
        property real notchRest: 0
        property real pixelRest: 0

        WheelHandler {
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: function(event) {
                const holder = parent
                // A device that reports pixels moves the items by as much;
                // one that reports only angles, by notches.
                if (event.pixelDelta.y !== 0) {
                    const row = wheel.height / wheel.visibleItemCount
                    holder.pixelRest += event.pixelDelta.y
                    const rows = Math.trunc(holder.pixelRest / row)
                    if (rows !== 0) {
                        holder.pixelRest -= rows * row
                        wheel.stepBy(-rows)
                    }
                    return
                }
                holder.notchRest += event.angleDelta.y
                const notches = Math.trunc(holder.notchRest / 120)
                if (notches !== 0) {
                    holder.notchRest -= notches * 120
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
