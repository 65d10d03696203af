import QtQuick
import QtQuick.Controls
import Heyin

// An article episode read inside the app: its page in a web view with a thin
// progress bar, reload, open in the browser and share.
Page {
    id: root
    required property RouteEntry route
    objectName: "ArticleViewerPage"
    background: Rectangle { color: "white" }

    ArticleViewerViewModel {
        id: vm
        route: root.route
    }

    header: AppTopBar {
        title: vm.title
        actions: [
            ToolButton {
                objectName: "reloadButton"
                onClicked: if (web.item) web.item.reload()
                contentItem: Icon { name: "refresh"; size: 22; color: "#424242" }
                ToolTip.visible: hovered
                ToolTip.text: "刷新"
                ToolTip.delay: 500
            },
            ToolButton {
                objectName: "openInBrowserButton"
                onClicked: vm.openInBrowser()
                contentItem: Icon { name: "open_in_browser"; size: 22; color: "#424242" }
                ToolTip.visible: hovered
                ToolTip.text: "在浏览器中打开"
                ToolTip.delay: 500
            },
            ToolButton {
                objectName: "shareButton"
                onClicked: vm.shareArticle()
                contentItem: Icon { name: "share"; size: 22; color: "#424242" }
                ToolTip.visible: hovered
                ToolTip.text: "分享"
                ToolTip.delay: 500
            }
        ]
    }

    // The web view lives in its own file: the web engine is only started for
    // an article that can be shown.
    Loader {
        id: web
        objectName: "articleWebLoader"
        anchors.fill: parent
        active: vm.hasArticle
        source: "ArticleWebView.qml"
        onLoaded: item.viewModel = vm
    }

    ProgressBar {
        objectName: "articleProgress"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 2
        visible: vm.hasArticle && vm.loading
        from: 0
        to: 100
        value: vm.progress
        background: Rectangle { color: "#E0E0E0" }
        contentItem: Item {
            Rectangle {
                width: parent.width * (vm.progress / 100)
                height: parent.height
                color: MyTheme.lightTheme.primary
            }
        }
    }

    Label {
        objectName: "noArticleText"
        anchors.centerIn: parent
        visible: !vm.hasArticle
        text: "暂无文章内容"
        font.pixelSize: 16
        color: "#9E9E9E"
    }
}
