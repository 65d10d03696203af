import QtQuick
import QtQuick.Layouts
import Heyin

// Title (two lines at most), kind badge and, for episodes with attachments,
// the document button.
RowLayout {
    id: root
    required property EpisodeItemValues values
    property bool current: false
    property color primary: MyTheme.lightTheme.primary
    property color textColor: "#000000"
    property real fontSize: 16
    property int fontWeight: Font.Bold
    property bool showDocuments: true

    spacing: 0

    Text {
        objectName: "titleText"
        text: root.values.title
        textFormat: Text.PlainText
        font.pixelSize: root.fontSize
        font.weight: root.fontWeight
        color: root.current ? root.primary : root.textColor
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        Layout.rightMargin: 4
    }
    EpisodeKindBadge {
        kind: root.values.kind
        Layout.alignment: Qt.AlignVCenter
    }
    EpisodeDocumentButton {
        visible: root.showDocuments && root.values.hasDocuments
        episode: root.values.resolvedEpisode
        primary: root.primary
        Layout.leftMargin: 6
        Layout.alignment: Qt.AlignVCenter
    }
}
