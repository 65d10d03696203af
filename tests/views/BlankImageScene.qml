import QtQuick
import QtQuick.Window
import Heyin
Window {
    width: 200; height: 100; visible: true
    Row {
        NormalImage { objectName: "a"; url: "   "; width: 40; height: 40; radius: 40 }
        SquareImage { url: ""; side: 40 }
        BannerImage { url: "\t"; requestedWidth: 80; height: 40 }
        BottomNavigationSafeArea {
            objectName: "safeArea"
            width: 60
            color: "#FFFFFF"
            Rectangle { width: 60; height: 30; color: "#4169E1" }
        }
    }
}
