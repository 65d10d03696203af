// HomeRecommendViewModel: the banner taps, the tag sheet's round trip and the
// automatic version check.
#include "vm/home/HomeRecommendViewModel.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "repository/HomeRepository.h"
#include "ui/UpdateDialog.h"
#include "utils/AppUtils.h"
#include "vm/home/BannerJump.h"
#include "vm/home/RecommendTagsDialogState.h"

#include <QPointer>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

std::function<QString()> &versionProvider()
{
    static std::function<QString()> provider;
    return provider;
}

} // namespace

// ---- banners ----

void HomeRecommendViewModel::jumpBannerPage(int index)
{
    if (index < 0 || index >= m_bannerList.size())
        return;
    BannerJump::open(m_bannerList.at(index), this);
}

// ---- the tag sheet ----

QVariantMap HomeRecommendViewModel::tagSheetArguments() const
{
    return {{u"data"_s, hotTagListVariant()}, {u"id"_s, m_selectedTagId}, {u"SkipCount"_s, m_tagSkipCount}};
}

void HomeRecommendViewModel::applyTagSheetResult(const QVariant &result)
{
    if (!result.isValid() || result.isNull())
        return; // closed without a choice
    const QVariantMap map = result.toMap();
    const QString id = map.value(u"id"_s).toString();
    if (id.isEmpty())
        return;
    if (const auto tags = hotTagsOf(map.value(u"data"_s))) {
        // The chosen tag leads the chips; a tag missing from the list leaves it as it came.
        QList<RecommendHotTagBean> ordered;
        qsizetype chosen = -1;
        for (qsizetype i = 0; i < tags->size() && chosen < 0; ++i)
            if (tags->at(i).idValue() == id)
                chosen = i;
        if (chosen >= 0)
            ordered.append(tags->at(chosen));
        for (qsizetype i = 0; i < tags->size(); ++i)
            if (i != chosen)
                ordered.append(tags->at(i));
        m_hotTagList = ordered;
        const QVariant skip = map.value(u"SkipCount"_s);
        m_tagSkipCount = skip.isValid() ? skip.toInt() : 0;
        Q_EMIT changed();
    }
    // Loaded even when it is the selected tag already: the sheet was the listener's choice.
    AppZone::spawn(queryContentDataWithCheckedTag(id));
}

// ---- version check ----

void HomeRecommendViewModel::setRunningVersionProvider(std::function<QString()> provider)
{
    versionProvider() = std::move(provider);
}

QString HomeRecommendViewModel::runningVersion()
{
    return versionProvider() ? versionProvider()() : AppUtils::platformAppVersion();
}

qint64 HomeRecommendViewModel::versionNumberOf(const QString &versionText)
{
    QString digits = versionText;
    digits.remove(u'.');
    bool ok = false;
    // 64 bits, and an overflow reads as no number at all.
    const qint64 number = digits.toLongLong(&ok, 10);
    return ok ? number : 0;
}

void HomeRecommendViewModel::loadIgnoredVersion()
{
    m_ignoredVersion = UserData::instance().getStringValue(PrefKeys::ignoredUpdateVersion);
}

QCoro::Task<> HomeRecommendViewModel::queryNewAppVersion()
{
    QPointer<HomeRecommendViewModel> self(this);
    if (!m_ignoredVersion)
        loadIgnoredVersion();
    const QString running = runningVersion();
    try {
        HomeRepository repo;
        auto request = repo.queryNewAppVersion({{u"platformType"_s, 0}});
        const UpdateVersionBean latest = co_await request;
        if (!self)
            co_return;
        if (latest.versionCode <= 0)
            co_return; // no version data: what was known stays
        m_latestVersion = latest;
        // An empty ignored text is no choice (an absent preference reads as empty).
        if (!latest.forceUpdate && m_ignoredVersion && !m_ignoredVersion->isEmpty()
            && *m_ignoredVersion == latest.versionNumberValue()) {
            logPrint(u"版本 "_s + latest.versionNumberValue() + u" 已被忽略"_s);
            co_return;
        }
        if (running.isEmpty())
            co_return; // the running version is unknown: nothing to compare
        if (versionNumberOf(running) < latest.versionCode) {
            m_pendingUpdateDialog = true;
            Q_EMIT changed();
            logPrint(u"显示更新对话框 - 强制更新: "_s + (latest.forceUpdate ? u"true"_s : u"false"_s));
        }
    } catch (...) {
        logPrint(u"Error checking for updates: "_s + describeException(std::current_exception()));
    }
}

void HomeRecommendViewModel::displayUpdateDialog()
{
    // The page asks on every build while the dialog is due: one at a time.
    if (!m_pendingUpdateDialog || m_updateDialogOpen || !m_latestVersion)
        return;
    m_updateDialogOpen = true;
    QPointer<HomeRecommendViewModel> self(this);
    auto onDismiss = [self] {
        if (!self)
            return;
        self->m_updateDialogOpen = false;
        self->m_pendingUpdateDialog = false;
        Q_EMIT self->changed();
    };
    auto onIgnore = [self] {
        if (!self)
            return;
        self->m_updateDialogOpen = false;
        self->ignoreCurrentVersion();
    };
    const bool showIgnore = !m_latestVersion->forceUpdate;
    auto show = [](QPointer<HomeRecommendViewModel> owner, UpdateVersionBean bean, std::function<void()> dismiss,
                   std::function<void()> ignore, bool ignoreOption) -> QCoro::Task<> {
        try {
            auto task = UpdateDialog::instance().showUpdateDialog(bean, dismiss, ignore, ignoreOption);
            co_await task;
        } catch (...) {
            // Not shown: the next build may ask again.
            if (owner)
                owner->m_updateDialogOpen = false;
            throw;
        }
    };
    AppZone::spawn(show(self, *m_latestVersion, onDismiss, onIgnore, showIgnore));
}

void HomeRecommendViewModel::ignoreCurrentVersion()
{
    if (!m_latestVersion)
        return;
    m_ignoredVersion = m_latestVersion->versionNumberValue();
    UserData::instance().setStringValue(PrefKeys::ignoredUpdateVersion, *m_ignoredVersion);
    m_pendingUpdateDialog = false;
    Q_EMIT changed();
}
