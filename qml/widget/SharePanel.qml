import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// The desktop's share sheet: the shared text with copy, open-link, mail and
// close, placed next to the share button that asked for it (centred when the
// button was not laid out). Only visible while DesktopShareSheet is open.
Item {
    id: root
    anchors.fill: parent
    z: 10000
    visible: DesktopShareSheet.open

    readonly property real margin: 12

    // Esc and the other back keys close the panel before any page goes back.
    WindowLayer {
        onCloseRequested: DesktopShareSheet.close()
    }

    // Clicks outside the panel close it, like a sheet (Esc does by key).
    MouseArea {
        anchors.fill: parent
        property bool tabStop: false
        onClicked: DesktopShareSheet.close()
    }

    Rectangle {
        id: panel
        objectName: "sharePanel"
        width: Math.min(360, root.width - 2 * root.margin)
        height: Math.min(column.implicitHeight + 2 * root.margin, root.height - 2 * root.margin)
        radius: 10
        color: "white"
        border.color: "#dddddd"

        readonly property rect anchorRect: DesktopShareSheet.origin
        // The readable column the button sits in, if it does (a row's button
        // does, a window bar's does not): the panel keeps to it as the row's
        // menu does; else to the window.
        readonly property real columnLeft: PageLayout.contentX(root.width)
        readonly property real columnRight: columnLeft + PageLayout.contentWidth(root.width)
        readonly property real anchorMiddle: anchorRect.x + anchorRect.width / 2
        readonly property bool inColumn: anchorMiddle >= columnLeft && anchorMiddle <= columnRight
                                         && columnRight - columnLeft >= width + 2 * root.margin
        readonly property real leftmost: inColumn ? Math.max(columnLeft, root.margin) : root.margin
        readonly property real rightmost: (inColumn ? Math.min(columnRight, root.width - root.margin)
                                                    : root.width - root.margin) - width
        // Below the button when it fits, else above; kept inside the window.
        x: DesktopShareSheet.hasOrigin
           ? Math.max(leftmost, Math.min(anchorMiddle - width / 2, rightmost))
           : (root.width - width) / 2
        y: {
            if (!DesktopShareSheet.hasOrigin)
                return (root.height - height) / 2
            const below = anchorRect.y + anchorRect.height + 6
            if (below + height <= root.height - root.margin)
                return below
            return Math.max(root.margin, anchorRect.y - height - 6)
        }

        MouseArea { anchors.fill: parent } // keeps clicks on the panel from closing it

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: root.margin
            spacing: 8

            Label {
                objectName: "shareSubject"
                Layout.fillWidth: true
                text: DesktopShareSheet.subject
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 16
                elide: Text.ElideRight
            }

            ScrollView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: Math.min(shareText.implicitHeight, 240)
                TextArea {
                    id: shareText
                    objectName: "shareText"
                    text: DesktopShareSheet.text
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: 14
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                Button {
                    objectName: "shareCopy"
                    text: "复制"
                    flat: true
                    onClicked: DesktopShareSheet.copyAgain()
                }
                Button {
                    objectName: "shareOpenLink"
                    text: "打开链接"
                    flat: true
                    enabled: DesktopShareSheet.link.length > 0
                    onClicked: DesktopShareSheet.openLink()
                }
                Button {
                    objectName: "shareMail"
                    text: "邮件"
                    flat: true
                    onClicked: DesktopShareSheet.sendMail()
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "shareClose"
                    text: "关闭"
                    flat: true
                    onClicked: DesktopShareSheet.close()
                }
            }
        }
    }
}
