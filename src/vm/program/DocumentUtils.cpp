/*
 * Decides how an episode's attachments are named and opened, then opens them. One attachment goes
 * straight to the external browser; several go through a chooser sheet, whose answer is a row
 * index that openRow turns into an action. Address and name lookups are shared by both paths, and
 * a missing address ends in the error snack bar.
 */
#include "vm/program/DocumentUtils.h"

#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "base/UrlLauncherUtils.h"
#include "nav/NavigateUtils.h"
#include "ui/SnackBarHost.h"
#include "utils/AppUtils.h"

#include <QJSEngine>
#include <QUrl>

using namespace Qt::StringLiterals;

const QString DocumentUtils::kSheetQml = u"dialog/DocumentSelectionSheet.qml"_s;

namespace {

QString nonEmptyName(const AttachmentsBean &attachment)
{
    return attachment.name.value_or(QString());
}

// Turns a missing address into an empty one, so callers need a single isEmpty test for both cases.
QString presentAddress(const AttachmentsBean &attachment)
{
    return DocumentUtils::attachmentAddress(attachment).value_or(QString());
}

// The strings are taken by value because the spawned coroutine can outlive the caller's own.
QCoro::Task<> pushWebPage(QString title, QString address)
{
    QCoro::Task<QVariant> push = NavigateUtils::instance().pushNamed(
        u"/web"_s, QVariantMap{{u"webTitle"_s, title}, {u"webUrl"_s, address}});
    co_await std::move(push);
}

} // namespace

DocumentUtils &DocumentUtils::instance()
{
    static DocumentUtils utils;
    return utils;
}

DocumentUtils *DocumentUtils::create(QQmlEngine *, QJSEngine *)
{
    // The instance is a function-local static, so the QML engine must not take ownership and
    // delete it.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

std::optional<QString> DocumentUtils::attachmentAddress(const AttachmentsBean &attachment)
{
    if (attachment.fullUrl)
        return attachment.fullUrl;
    if (attachment.externalUrl)
        return attachment.externalUrl;
    return attachment.url;
}

QString DocumentUtils::displayName(const AttachmentsBean &attachment, int position)
{
    QString name = nonEmptyName(attachment);
    if (name.isEmpty()) {
        const std::optional<QString> address = attachmentAddress(attachment);
        if (address) {
            // The query is cut off first, then the last path segment is taken: "/files/a.pdf?v=1"
            // gives "a.pdf". A path ending in a slash gives an empty name and falls through to the
            // generic one below.
            const QUrl url(address->section(u'?', 0, 0), QUrl::TolerantMode);
            if (url.isValid())
                name = url.path().section(u'/', -1);
            else
                logPrint(u"DocumentUtils: 无法从 URL 提取文件名 - "_s + url.errorString());
        }
    }
    // A lone dash counts as no name. The third attachment with resource type 2 then becomes "视频
    // 3".
    if (name.isEmpty() || name == u"-") {
        const QString kind = attachment.resourceType == 2 ? u"视频"_s
            : attachment.resourceType == 1                ? u"音频"_s
                                                          : u"文档"_s;
        name = kind + u' ' + QString::number(position);
    }
    return name;
}

QString DocumentUtils::documentIcon(const QString &name)
{
    // Lower-casing makes the suffix tests ignore case, so "Notes.PDF" gives "pdf".
    const QString lower = name.toLower();
    if (lower.endsWith(u".pdf"))
        return u"pdf"_s;
    if (lower.endsWith(u".html") || lower.endsWith(u".htm"))
        return u"web"_s;
    if (lower.endsWith(u".doc") || lower.endsWith(u".docx"))
        return u"doc"_s;
    if (lower.endsWith(u".txt"))
        return u"txt"_s;
    return u"file"_s;
}

DocumentUtils::RowAction DocumentUtils::rowAction(const AttachmentsBean &attachment, const QString &displayName)
{
    const QString lower = displayName.toLower();
    // Tested before the address, so a video without one also lands here; openDocument checks the
    // address itself and shows the error.
    if (attachment.resourceType == 2 || lower.endsWith(u".mp4") || lower.endsWith(u".mov") || lower.endsWith(u".avi"))
        return RowAction::OpenDocument;
    if (!presentAddress(attachment).isEmpty())
        return RowAction::ExternalBrowser;
    return RowAction::ErrorSnackBar;
}

QString DocumentUtils::episodeTitle(const AudioBean &episode)
{
    return episode.name.value_or(u"Episode"_s);
}

void DocumentUtils::openEpisodeDocuments(const AudioBean &episode)
{
    const QList<AttachmentsBean> &attachments = episode.attachments;
    // Having no attachments is only logged; the user sees no message.
    if (attachments.isEmpty()) {
        logPrint(u"DocumentUtils: Episode "_s + episode.idValue() + u" 没有文档附件"_s);
        return;
    }
    const QString title = episodeTitle(episode);
    if (attachments.size() > 1) {
        AppZone::spawn(showDocumentSelectionBottomSheet(attachments, title));
        return;
    }
    // A single attachment skips rowAction, so even a video or an HTML file goes to the external
    // browser.
    const AttachmentsBean &only = attachments.constFirst();
    const QString address = presentAddress(only);
    if (address.isEmpty()) {
        logPrint(u"DocumentUtils: macOS - 文档 URL 为空"_s);
        showErrorSnackBar();
        return;
    }
    // On this path the name serves only the log lines; the address alone decides what opens.
    QString name = nonEmptyName(only);
    if (name.isEmpty())
        name = episode.name.value_or(u"文档"_s);
    openInExternalBrowser(address, name);
}

// Attachments and title are held by value, since the coroutine waits for the sheet long after the
// caller has returned and still needs them for the chosen row.
QCoro::Task<> DocumentUtils::showDocumentSelectionBottomSheet(QList<AttachmentsBean> attachments, QString title)
{
    QVariantList rows;
    for (int i = 0; i < attachments.size(); ++i) {
        // Positions count from 1 while rows count from 0. openRow gets index + 1 for the same
        // reason, so it rebuilds exactly the name the sheet showed.
        const QString name = displayName(attachments[i], i + 1);
        rows << QVariantMap{{u"name"_s, name},
                            {u"description"_s, attachments[i].descriptionValue()},
                            {u"icon"_s, documentIcon(name)}};
    }
    OverlayOptions sheet;
    sheet.bottomSheet = true;
    QCoro::Task<QVariant> chooser = NavigateUtils::instance().showOverlay(
        kSheetQml, QVariantMap{{u"rows"_s, rows}}, sheet);
    const QVariant picked = co_await std::move(chooser);
    bool ok = false;
    const int index = picked.toInt(&ok);
    // Closing the sheet without a choice yields no usable number. With three rows only 0 to 2
    // pass, which keeps the list access below in range.
    if (!picked.isValid() || !ok || index < 0 || index >= attachments.size())
        co_return; // closed without a choice
    openRow(attachments[index], index + 1, title);
}

void DocumentUtils::openRow(const AttachmentsBean &attachment, int position, const QString &episodeTitle)
{
    const QString name = displayName(attachment, position);
    // The action depends on the displayed name as well as the resource type, so a generated or
    // URL-derived name can decide it.
    switch (rowAction(attachment, name)) {
    case RowAction::OpenDocument:
        logPrint(u"DocumentUtils: macOS - 打开视频附件: "_s + name);
        openDocument(attachment, episodeTitle);
        break;
    case RowAction::ExternalBrowser:
        logPrint(u"DocumentUtils: macOS - 在外部浏览器打开附件: "_s + name);
        openInExternalBrowser(presentAddress(attachment), name);
        break;
    case RowAction::ErrorSnackBar:
        showErrorSnackBar();
        break;
    }
}

void DocumentUtils::openDocument(const AttachmentsBean &attachment, const QString &episodeTitle)
{
    const QString address = presentAddress(attachment);
    if (address.isEmpty()) {
        logPrint(u"DocumentUtils: 文档 URL 为空"_s);
        showErrorSnackBar();
        return;
    }
    QString name = nonEmptyName(attachment);
    // The episode title stands in here, not the generated row name, and the suffix test below then
    // runs on that title.
    if (name.isEmpty())
        name = episodeTitle;
    logPrint(u"DocumentUtils: 打开文档 - "_s + name + u" ("_s + address + u")"_s);
    const QString lower = name.toLower();
    // The name, not the address, picks the in-app web page; every other suffix goes to the
    // external browser.
    if (lower.endsWith(u".html") || lower.endsWith(u".htm")) {
        logPrint(u"DocumentUtils: 使用 WebView 打开 HTML 文档"_s);
        AppZone::spawn(pushWebPage(name, address));
        return;
    }
    logPrint(u"DocumentUtils: 使用外部浏览器打开文档 - "_s + lower);
    openInExternalBrowser(address, name);
}

void DocumentUtils::openInExternalBrowser(const QString &address, const QString &name)
{
    // The name is used only for logging; a failed launch is the one outcome the user is told
    // about.
    if (UrlLauncherUtils::tryLaunchUrl(address)) {
        logPrint(u"DocumentUtils: 成功使用外部浏览器打开文档 - "_s + name);
    } else {
        logPrint(u"DocumentUtils: 无法打开文档 - "_s + name);
        // A tap that opens nothing must say so.
        AppUtils::instance().showToast(u"无法打开链接"_s);
    }
}

void DocumentUtils::showErrorSnackBar()
{
    SnackBarHost::instance().show(u"文档地址无效"_s, QColor(0xD3, 0x2F, 0x2F), 2000);
}
