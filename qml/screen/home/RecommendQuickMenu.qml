import QtQuick
import QtQuick.Controls
import Heyin

// Three shortcuts spread over the width: favourites, subscription updates
// (the subscription slot) and the listening history.
Item {
    id: root
    required property StateHomeRecommendPage pageState
    signal slotRequested(int index)

    implicitHeight: 15 + 60 + 6 + 20 + 15

    Row {
        x: 15
        y: 15
        width: parent.width - 30
        Repeater {
            model: [
                {"asset": "images/recommend/ic_home_rec_collect.webp", "label": S.homeRecMyCollect,
                 "tint": "#FF8A65", "route": "/mine/collect", "slot": -1},
                {"asset": "images/recommend/ic_home_sub_update.webp", "label": S.homeRecSubUpdate,
                 "tint": "#5C8DFF", "route": "", "slot": 1},
                {"asset": "images/recommend/ic_home_rec_recently.webp", "label": S.homeRecHistory,
                 "tint": "#8872F7", "route": "/mine/recently", "slot": -1}
            ]
            delegate: Item {
                id: entry
                required property var modelData
                objectName: "quickMenuEntry"
                width: parent.width / 3
                height: 60 + 6 + 20
                Rectangle {
                    id: tile
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 60
                    height: 60
                    radius: 18
                    color: Qt.lighter(entry.modelData.tint, 1.55)
                    Icon {
                        anchors.centerIn: parent
                        asset: entry.modelData.asset
                        size: 30
                        color: entry.modelData.tint
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: tile.bottom
                    anchors.topMargin: 6
                    text: entry.modelData.label
                    font.pixelSize: 13
                    color: MyTheme.lightTheme.text
                }
                HoverWash { radius: 12 }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        if (entry.modelData.slot >= 0)
                            root.slotRequested(entry.modelData.slot)
                        else
                            root.pageState.openRoute(entry.modelData.route)
                    }
                }
            }
        }
    }
}
