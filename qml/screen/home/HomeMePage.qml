import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Heyin

// The me tab (slot 4 of the home frame): the profile head, the personal
// entries, the support rows and the version row. Opened as route "/home/me"
// it has no frame and uses a view model of its own.
Page {
    id: root
    property RouteEntry route: null
    property HomeMeViewModel viewModel: null
    readonly property HomeMeViewModel vm: viewModel ? viewModel : ownViewModel
    readonly property bool landscape: width > height
    readonly property bool signedIn: vm.userId !== ""
    readonly property color primary: MyTheme.current.primary

    objectName: "HomeMePage"

    HomeMeViewModel { id: ownViewModel }
    StateHomeMePage {
        id: pageState
        viewModel: root.vm
    }

    background: Rectangle { color: "#F5F6FA" }

    function push(location, args) {
        NavigatorProxy.pushNamed(location, args)
    }

    Flickable {
        id: scroller
        objectName: "meScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.height + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        // The gradient band with curved lower corners (the upper ones lie
        // outside the clip).
        Item {
            id: band
            width: parent.width
            height: root.landscape ? root.height * 0.32 : 330
            clip: true
            Rectangle {
                y: -radius
                width: parent.width
                height: parent.height + radius
                radius: 32
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "#C9D6FF" }
                    GradientStop { position: 1.0; color: "#EEF2FF" }
                }
            }
        }

        Column {
            id: content
            // The band stays full width; the cards keep to the readable column.
            x: PageLayout.contentX(parent.width) + 16
            // Clear of the back control when opened as a page of its own.
            y: root.landscape ? (root.route ? 56 : 24) : 64
            width: PageLayout.contentWidth(parent.width) - 32
            spacing: 12

            MeProfileHead {
                width: parent.width
                compact: root.landscape
                signedIn: root.signedIn
                failed: root.vm.profileFailed
                userName: root.vm.userName
                userAvatar: root.vm.userAvatar
                onTapped: pageState.tapHead()
                onRetryTapped: root.vm.startQueryUserInfo(false)
            }

            // Quick entries.
            Rectangle {
                objectName: "quickEntries"
                width: parent.width
                height: root.landscape ? 70 : 120
                radius: 12
                color: "#FFFFFF"
                RowLayout {
                    anchors.fill: parent
                    spacing: 0
                    MeQuickEntry {
                        objectName: "quickSubscription"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        compact: root.landscape
                        label: S.homeSubscription
                        asset: "images/mine/ic_mine_sub.webp"
                        onTapped: root.push("/mine/subscription")
                    }
                    MeQuickEntry {
                        objectName: "quickCollect"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        compact: root.landscape
                        label: S.collectStr
                        asset: "images/mine/ic_mine_collect.webp"
                        onTapped: root.push("/mine/collect")
                    }
                    MeQuickEntry {
                        objectName: "quickFeedback"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        compact: root.landscape
                        label: S.mineFeedbackStr
                        asset: "images/mine/ic_mine_feedback.webp"
                        onTapped: pageState.openFeedback("/mine/feedbackHistory")
                    }
                }
            }

            MeEntryRow {
                objectName: "rowRecently"
                width: parent.width
                card: true
                label: S.recentlyPlay
                asset: "images/mine/ic_mine_recently.webp"
                onTapped: root.push("/mine/recently")
            }
            MeEntryRow {
                objectName: "rowDownloads"
                width: parent.width
                card: true
                label: S.downloadManagerStr
                asset: "images/mine/ic_mine_download.webp"
                onTapped: root.push("/mine/downloadManager")
            }

            // The list card.
            Rectangle {
                width: parent.width
                height: rows.height
                radius: 12
                color: "#FFFFFF"
                Column {
                    id: rows
                    width: parent.width
                    MeEntryRow {
                        objectName: "rowSetting"
                        width: parent.width
                        label: S.settingStr
                        asset: "images/mine/ic_mine_setting.webp"
                        onTapped: root.push("/mine/setting")
                    }
                    MeEntryRow {
                        objectName: "rowService"
                        width: parent.width
                        label: S.mineServiceStr
                        asset: "images/mine/ic_mine_service.webp"
                        onTapped: root.push("/mine/service")
                    }
                    MeEntryRow {
                        objectName: "rowShareApp"
                        width: parent.width
                        label: "分享应用"
                        asset: "images/mine/ic_mine_share.webp"
                        onTapped: root.push("/mine/shareApp")
                    }
                    MeEntryRow {
                        objectName: "rowAbout"
                        width: parent.width
                        label: S.mineAboutUsStr
                        asset: "images/mine/ic_mine_about.webp"
                        onTapped: root.push("/web", {"webTitle": S.mineAboutUsStr, "webUrl": root.vm.aboutUsUrl})
                    }
                    MeEntryRow {
                        objectName: "rowFaq"
                        width: parent.width
                        label: S.mineQuestionStr
                        asset: "images/mine/ic_mine_question.webp"
                        onTapped: root.push("/web", {"webTitle": S.mineQuestionStr, "webUrl": root.vm.faqUrl})
                    }
                    MeEntryRow {
                        objectName: "rowFeedback"
                        width: parent.width
                        label: S.mineFeedbackStr
                        asset: "images/mine/ic_mine_feedback.webp"
                        onTapped: pageState.openFeedback("/mine/feedback")
                    }
                    MeEntryRow {
                        objectName: "rowVersion"
                        width: parent.width
                        rowHeight: 55
                        showDivider: false
                        showArrow: false
                        label: S.appVersion
                        asset: "images/support/ic_app_version.webp"
                        trailingText: root.vm.appVersionName
                        showDot: root.vm.hasNewAppVersion
                        onTapped: pageState.tapVersionRow()
                    }
                }
            }
        }
    }

    // Opened as "/home/me" it is a pushed page: the back control that every
    // pushed page has (in the frame it is a tab and has none).
    IosBackButton {
        objectName: "backButton"
        visible: root.route !== null
        x: 4
        y: ScreenMetrics.safeAreaTop + 4
    }
}
