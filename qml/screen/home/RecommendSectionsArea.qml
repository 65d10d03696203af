import QtQuick
import QtQuick.Controls
import Heyin

// The category sections of the selected tab: a spinner while they load, the
// sections, or (after an error with none to show) a retry of the sections alone.
Item {
    id: root
    required property StateHomeRecommendPage pageState
    required property HomeRecommendViewModel viewModel
    readonly property bool loading: viewModel.isCategoryLoading
    readonly property bool failed: !loading
        && (viewModel.sectionsFailed || (viewModel.isError && viewModel.categoryList.length === 0))

    implicitHeight: loading ? 60 + loadingColumn.height + 60
                            : failed ? 60 + errorColumn.height + 60 : sections.height

    Column {
        id: loadingColumn
        visible: root.loading
        anchors.centerIn: parent
        spacing: 12
        StrokeSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 28
            height: 28
            strokeWidth: 3
            color: MyTheme.lightTheme.primary
            running: parent.visible
        }
        Label { text: "正在加载频道数据..."; color: "#999999"; font.pixelSize: 14 }
    }

    Column {
        id: errorColumn
        objectName: "sectionsError"
        visible: root.failed
        anchors.centerIn: parent
        spacing: 10
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "error_outline"
            size: 40
            color: "#BDBDBD"
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "频道数据加载失败"
            color: "#999999"
            font.pixelSize: 14
        }
        Button {
            objectName: "sectionsRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "重试"
            flat: true
            onClicked: root.viewModel.retrySections()
        }
    }

    Column {
        id: sections
        visible: !root.loading && !root.failed
        width: parent.width
        Repeater {
            model: root.viewModel.categoryList
            delegate: RecommendSection {
                required property var modelData
                width: sections.width
                pageState: root.pageState
                categoryId: modelData.category.id
                categoryName: modelData.category.name
                albums: modelData.albums
            }
        }
    }
}
