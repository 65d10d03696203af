import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// The collections of one home category as a paged list.
Page {
    id: root
    required property RouteEntry route
    objectName: "CollectionRecPage"
    background: Rectangle { color: "white" }

    CollectionRecViewModel {
        id: vm
        route: root.route
    }

    header: AppTopBar {
        title: vm.title
    }

    PagedListView {
        id: albumList
        objectName: "albumList"
        anchors.fill: parent
        paged: vm.albums
        loadingText: "正在加载合集列表..."
        errorText: "加载失败，请重试"
        emptyIcon: "folder_open"
        emptyText: "暂无内容"
        delegate: AlbumItemWidget {
            required property var record
            required isLast
            objectName: "albumRow"
            x: ListView.view.columnX
            width: ListView.view.columnWidth
            album: record
            style: AlbumItemStyle.List
            showMenu: true
        }
    }
}
