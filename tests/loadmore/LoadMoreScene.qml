import QtQuick
import QtQuick.Window
import Heyin

Window {
    id: window
    width: 800; height: 400; visible: true; color: "white"
    property int loads: 0

    component Row40: Rectangle {
        required property int index
        width: ListView.view.width; height: 40
        color: index % 2 ? "#FAFAFA" : "#FFFFFF"
        Text { anchors.centerIn: parent; text: "row " + parent.index }
    }

    ListView {
        id: longList; objectName: "longList"
        x: 0; width: 200; height: 400
        model: ListModel { id: longModel }
        delegate: Row40 {}
        footer: WebScrollRefresher {
            objectName: "longRefresher"
            list: longList
            loadMore: function() { window.loads++ }
            canLoadMore: true; hasMore: true; showIndicator: true
        }
    }
    ListView {
        id: shortList; objectName: "shortList"
        x: 200; width: 200; height: 400
        model: 3
        delegate: Row40 {}
        footer: WebScrollRefresher {
            list: shortList
            loadMore: function() { window.loads += 100 }
            canLoadMore: true; hasMore: true; showIndicator: true
        }
    }
    ListView {
        id: albumEnd; objectName: "albumEnd"
        x: 400; width: 200; height: 400
        model: 5
        delegate: Row40 {}
        footer: WebScrollRefresher {
            objectName: "albumEndRefresher"
            list: albumEnd
            loadMore: function() { window.loads += 1000 }
            canLoadMore: false; hasMore: false; showIndicator: true
            noMoreText: "到底了"; emptyText: "暂无数据"
        }
    }
    ListView {
        id: albumEmpty; objectName: "albumEmpty"
        x: 600; width: 200; height: 400
        model: 0
        delegate: Row40 {}
        footer: WebScrollRefresher {
            objectName: "albumEmptyRefresher"
            list: albumEmpty
            loadMore: function() { window.loads += 1000 }
            canLoadMore: false; hasMore: false; showIndicator: true
            noMoreText: "到底了"; emptyText: "暂无数据"
        }
    }

    function addRows(count) {
        for (let i = 0; i < count; ++i)
            longModel.append({n: i})
    }
    Component.onCompleted: addRows(50)
}
