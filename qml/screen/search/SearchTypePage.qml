import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// The programme search: the search bar over a paged list of programmes.
Page {
    id: root
    required property RouteEntry route
    // Opens ready for the keyword (WindowKeys gives it the focus).
    readonly property Item typingField: typeSearchBar.field
    objectName: "SearchTypePage"
    background: Rectangle { color: "white" }

    SearchTypeViewModel {
        id: vm
        route: root.route
        onKeywordCleared: programmeList.statusKeyword = ""
    }

    ColumnLayout {
        // One readable column in the middle, the page's background beyond it.
        x: PageLayout.contentX(parent.width)
        width: PageLayout.contentWidth(parent.width)
        height: parent.height
        spacing: 0

        Item { Layout.preferredHeight: ScreenMetrics.safeAreaTop }

        SearchBar {
            id: typeSearchBar
            Layout.fillWidth: true
            Layout.preferredHeight: 100
            text: vm.keyword
            onTextChanged: vm.keyword = text
            onSubmitted: vm.submit()
            onCleared: vm.clearKeyword()
            onCancelled: NavigatorProxy.pop()
        }

        SearchResultList {
            id: programmeList
            objectName: "programmeList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            paged: vm.programmes
            keyword: vm.keyword
            loadingText: "正在搜索..."
            errorText: "搜索失败，请重试"
            emptyIcon: "search_off"
            emptyText: statusKeyword.length > 0 ? "暂无搜索结果" : "输入关键词开始搜索"
            delegate: ProgrammeSearchRow {
                width: ListView.view.width
                onTapped: vm.openProgramme(recordIndex)
            }
        }

        Item { Layout.preferredHeight: ScreenMetrics.safeAreaBottom }
    }
}
