/*
 * Backs a developer page that offers sample deep links and lets a typed link be copied, opened or
 * checked. The sample links are put together from one base address, taken from the preferences or
 * the default, plus "/#/" and a path. Opening, checking and parsing are left to DeepLinkUtils; the
 * code here trims the input, answers a blank field with a message and turns the parsed map into
 * lines of text for the dialog. Apart from the route, no method here writes a member.
 */
#include "vm/support/DeepLinkDemoViewModel.h"

#include "base/AppZone.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/DeepLinkUtils.h"
#include "nav/NavigateUtils.h"
#include "ui/SnackBarHost.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

const QString DeepLinkDemoViewModel::kValidationDialogQml = u"dialog/DeepLinkValidationDialog.qml"_s;

namespace {

void snack(const QString &text, int durationMs = 4000)
{
    SnackBarHost::instance().show(text, QColor(0x32, 0x32, 0x32), durationMs);
}

} // namespace

DeepLinkDemoViewModel::DeepLinkDemoViewModel(QObject *parent) : QObject(parent) {}

DeepLinkDemoViewModel::~DeepLinkDemoViewModel() = default;

void DeepLinkDemoViewModel::setRoute(RouteEntry *route)
{
    // Setting the same route again emits nothing. m_route is a QPointer, so it turns null by
    // itself, without routeChanged, when the entry is destroyed.
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
}

// The sample programme id's last group has 13 digits: kept as the sample it
// always was (links with it simply find no programme).
QString DeepLinkDemoViewModel::samplePodcastId() const
{
    return u"3a125b17-4e1f-f98f-12b1-6a90004b8eaf0"_s;
}

QString DeepLinkDemoViewModel::sampleEpisodeId() const
{
    return u"3a1796ba-ccb5-fc7f-27ca-5de5750d84b1"_s;
}

QString DeepLinkDemoViewModel::sampleAlbumId() const
{
    return u"3a125b17-578d-a82e-89b2-fd16a155252d"_s;
}

QString DeepLinkDemoViewModel::sampleKeyword() const
{
    return u"圣经"_s;
}

QString DeepLinkDemoViewModel::developmentBaseUrl()
{
    // Read anew at each call, so a link follows the setting as stored at that moment. The base is
    // joined as it stands to "/#/...", so it should not end in a slash.
    const QString configured = UserData::instance().getStringValue(PrefKeys::devWebAppUrl);
    return configured.isEmpty() ? QString::fromUtf16(kDefaultDevelopmentBaseUrl) : configured;
}

QString DeepLinkDemoViewModel::productionBaseUrl()
{
    return DeepLinkUtils::builtInWebAppUrl();
}

QString DeepLinkDemoViewModel::initialCustomLink() const
{
    return developmentBaseUrl() + u"/#/podcast/"_s + samplePodcastId();
}

QVariantList DeepLinkDemoViewModel::examples() const
{
    const QString base = developmentBaseUrl();
    const auto example = [](const QString &title, const QString &link, const QString &description) {
        return QVariantMap{{u"title"_s, title}, {u"link"_s, link}, {u"description"_s, description}};
    };
    // The keyword in the search link is written out, not taken from sampleKeyword(), so a new
    // sample keyword has to be changed in both places.
    return {
        example(u"播客详情页"_s, base + u"/#/podcast/"_s + samplePodcastId(), u"直接跳转到指定播客的详情页面"_s),
        example(u"Episode播放页"_s, base + u"/#/episode/"_s + sampleEpisodeId(), u"直接跳转到指定Episode的播放页面"_s),
        example(u"自动播放Episode"_s, base + u"/#/episode/"_s + sampleEpisodeId() + u"?autoplay=true&t=30"_s,
                u"自动播放指定Episode，从30秒开始"_s),
        example(u"专辑详情页"_s, base + u"/#/album/"_s + sampleAlbumId(), u"直接跳转到指定专辑的详情页面"_s),
        example(u"搜索结果页"_s, base + u"/#/search/result?q=圣经"_s, u"直接跳转到搜索结果页面"_s),
    };
}

QVariantList DeepLinkDemoViewModel::guideItems() const
{
    const auto item = [](const QString &title, const QStringList &lines) {
        return QVariantMap{{u"title"_s, title}, {u"lines"_s, lines}};
    };
    return {
        item(u"1. 支持的深度链接格式"_s,
             {u"• /podcast/:id - 播客详情页"_s, u"• /episode/:id - Episode播放页"_s, u"• /album/:id - 专辑详情页"_s,
              u"• /search/result?q=keyword - 搜索结果页"_s}),
        item(u"2. 播放页面参数"_s,
             {u"• autoplay=true - 自动播放"_s, u"• t=seconds - 从指定秒数开始播放"_s,
              u"例如：/episode/123?autoplay=true&t=30"_s}),
        item(u"3. 开发和生产环境"_s,
             {u"• 开发环境："_s + developmentBaseUrl() + u"/#/..."_s,
              u"• 生产环境："_s + productionBaseUrl() + u"/#/..."_s, u"• 系统会根据环境自动切换基础URL"_s}),
        item(u"4. 测试方法"_s,
             {u"• 在\"生成链接\"标签页生成各种类型的链接"_s, u"• 在\"测试链接\"标签页验证和测试链接"_s,
              u"• 点击示例链接可以直接复制到剪贴板"_s}),
    };
}

void DeepLinkDemoViewModel::copyToClipboard(const QString &link, const QString &label)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(link);
    snack(label + u"已复制到剪贴板"_s, 2000);
}

void DeepLinkDemoViewModel::testDeepLink(const QString &text)
{
    const QString link = text.trimmed();
    if (link.isEmpty()) {
        snack(u"请输入要测试的链接"_s);
        return;
    }
    if (!DeepLinkUtils::navigateToDeepLink(link))
        snack(u"链接格式无效或导航失败"_s);
}

QVariantMap DeepLinkDemoViewModel::validateDeepLink(const QString &text)
{
    const QString link = text.trimmed();
    if (link.isEmpty()) {
        snack(u"请输入要验证的链接"_s);
        return {};
    }
    // Two separate answers: valid picks the flag and the title, info picks the lines, and neither
    // is derived from the other here.
    const bool valid = DeepLinkUtils::isValidDeepLink(link);
    const std::optional<QVariantMap> info = DeepLinkUtils::parseDeepLink(link);
    QStringList lines{u"URL: "_s + link};
    if (!info) {
        lines << u"无法解析链接信息"_s;
    } else {
        lines << u"类型: "_s + info->value(u"type"_s).toString();
        // Type and route get a line in any case, with empty text if the key is missing; the four
        // keys between them add a line only when present. A map with an id, autoplay true and
        // timestamp 30 gives "自动播放: true" and "时间戳: 30秒" but no "关键词" line.
        if (info->contains(u"id"_s))
            lines << u"ID: "_s + info->value(u"id"_s).toString();
        if (info->contains(u"keyword"_s))
            lines << u"关键词: "_s + info->value(u"keyword"_s).toString();
        if (info->contains(u"autoplay"_s))
            lines << u"自动播放: "_s + (info->value(u"autoplay"_s).toBool() ? u"true"_s : u"false"_s);
        if (info->contains(u"timestamp"_s))
            lines << u"时间戳: "_s + QString::number(info->value(u"timestamp"_s).toLongLong()) + u"秒"_s;
        lines << u"路由: "_s + info->value(u"route"_s).toString();
    }
    return {{u"valid"_s, valid},
            {u"title"_s, valid ? u"✅ 链接验证成功"_s : u"❌ 链接验证失败"_s},
            {u"lines"_s, lines}};
}

void DeepLinkDemoViewModel::showValidation(const QString &text)
{
    const QVariantMap result = validateDeepLink(text);
    // An empty map marks a blank field, whose message is already on screen. An invalid link still
    // gives a filled map, so its dialog does open.
    if (result.isEmpty())
        return;
    AppZone::spawn(NavigateUtils::instance().showOverlay(kValidationDialogQml, result));
}
