import QtQuick
import QtQuick.Window

// The hairline between rows: one device pixel, never less. Drawn unsmoothed,
// a line thinner than a pixel that falls across a pixel boundary (every
// other row of a list whose rows end on half pixels) rounds to nothing, while
// one a device pixel tall always takes the row of pixels it starts in.
Rectangle {
    height: 1 / Math.max(1, Screen.devicePixelRatio)
    color: "#E8E8E8"
    antialiasing: false
}
