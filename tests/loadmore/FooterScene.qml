import QtQuick
import QtQuick.Window
import Heyin

Window {
    id: window
    width: 640; height: 400; visible: true; color: "white"
    property int loads: 0

    Column {
        x: 0; width: 320
        Repeater {
            model: ["idle", "ready", "loading", "noMore", "failed"]
            CustomClassicFooter {
                required property string modelData
                objectName: "footer_" + modelData
                width: 320; height: 60
                loadState: modelData
            }
        }
    }

    ListView {
        id: pullList; objectName: "pullList"
        x: 320; width: 320; height: 400
        model: 30
        delegate: Rectangle {
            required property int index
            width: ListView.view.width; height: 40
            Text { anchors.centerIn: parent; text: "item " + parent.index }
        }
        footer: CustomClassicFooter {
            objectName: "pullFooter"
            list: pullList
            load: function() { window.loads++ }
        }
    }
}
