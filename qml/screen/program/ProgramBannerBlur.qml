import QtQuick
import Qt5Compat.GraphicalEffects

// The programme banner's blur. Its own file, loaded only where the scene graph
// draws shader effects: importing the effects module and building the blur
// loads the GL stack and the shader tools, which a software-rendered app
// would then carry for nothing (it draws no shader effect).
GaussianBlur {
    objectName: "programBannerBlur"
    radius: 20
    samples: 41
    deviation: 10
}
