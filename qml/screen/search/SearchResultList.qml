import QtQuick
import Heyin

// A keyword list of the search pages. Its no-items text follows the keyword
// that was in the box when the list last changed or was shown (typing alone
// does not change it; clearing the box does, through statusKeyword).
PagedListView {
    id: root
    property string keyword
    property string statusKeyword

    function takeKeyword() { statusKeyword = keyword }
    Connections {
        target: root.paged
        function onStatusChanged() { root.takeKeyword() }
    }
    onVisibleChanged: if (visible) takeKeyword()
    Component.onCompleted: takeKeyword()
}
