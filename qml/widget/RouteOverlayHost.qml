import QtQuick
import Heyin

// Mirrors the navigator's dialogs and sheets as popups above the page stack.
Item {
    id: host
    required property Navigator navigator

    Component {
        id: frameComponent
        RouteOverlayFrame {}
    }

    Connections {
        target: host.navigator
        function onOverlayOpened(entry) {
            frameComponent.createObject(host, {route: entry, navigator: host.navigator})
        }
    }
}
