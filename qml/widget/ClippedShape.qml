import QtQuick
import QtQuick.Shapes

// A Shape for lists, pagers and anything else that can be clipped: it stays
// inside the views that clip it, with smooth edges on every renderer. Qt
// Quick's software renderer paints a plain Shape by hand, past its
// ancestors' clip: a spinner, a masked corner or a chevron in a list or a
// pager was drawn outside it (beside a carousel, over the bars above a list).
// Drawn through a layer, the shape is a picture like any other and clipped as
// pictures are; a GPU renderer draws the layer with multisampling, the way Qt
// smooths a shape's edges there. The layer is the item's own size: paths
// stay inside it. A layer is drawn from the frame after its item first
// shows, so shapes that must be in a window's very first frame and are never
// clipped (the home's ring, the bars' back chevron) stay plain.
//
// Always on: a layer that followed the window's renderer would be switched
// off while its window is destroyed, which crashes Qt 6.4.
Shape {
    layer.enabled: true
    layer.smooth: true
    layer.samples: 4
}
