/*
 * Opens an episode in the place that suits its kind and picks the address that place needs. Single
 * episodes pass through navigateToEpisode, which checks the id, logs the record and switches on
 * the kind. The list versions check the index, then either start playback with the whole list or
 * fall back to the single path. Work that takes time is spawned and not awaited, so the callers
 * return at once.
 */
#include "vm/common/EpisodeNavigationUtils.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "base/UrlLauncherUtils.h"
#include "nav/NavigateUtils.h"
#include "service/audio/AudioPlayerService.h"
#include "utils/AppUtils.h"

#include <QJSEngine>

using namespace Qt::StringLiterals;
using LogUtils::orNull;

namespace {

std::optional<QString> firstPresent(const AudioBean &episode)
{
    // The order is the preference. Returning an optional lets a caller tell "no address at all"
    // from an empty one.
    for (const std::optional<QString> *address : {&episode.fullUrl, &episode.url, &episode.externalUrl}) {
        if (address->has_value())
            return **address;
    }
    return std::nullopt;
}

bool qualifiesAsPicture(const AttachmentsBean &attachment)
{
    // This resource type qualifies without a look at the address; other attachments need a fullUrl
    // with a known picture extension.
    if (attachment.resourceType == 5)
        return true;
    if (!attachment.fullUrl)
        return false;
    // Plain containment on purpose: the server's own addresses use lower case.
    for (const QString &extension : {u".jpg"_s, u".jpeg"_s, u".png"_s, u".webp"_s, u".gif"_s}) {
        // The extension may stand anywhere, so "a.jpg?w=200" qualifies while "a.JPG" does not.
        if (attachment.fullUrl->contains(extension, Qt::CaseSensitive))
            return true;
    }
    return false;
}

void logEpisode(const AudioBean &episode)
{
    logPrint(u"=== EpisodeNavigationUtils.navigateToEpisode ==="_s);
    logPrint(u"Episode name: "_s + orNull(episode.name));
    logPrint(u"Episode id: "_s + orNull(episode.id));
    logPrint(u"Episode type: "_s + EpisodeTypeEnum::toText(episode.episodeType));
    logPrint(u"Episode type value: "_s + QString::number(EpisodeTypeEnum::value(episode.episodeType)));
    logPrint(u"fullUrl: "_s + orNull(episode.fullUrl));
    logPrint(u"url: "_s + orNull(episode.url));
    logPrint(u"externalUrl: "_s + orNull(episode.externalUrl));
    logPrint(QString(48, u'='));
}

void openVideo(const AudioBean &episode)
{
    // The stop is only started here; the page is pushed without waiting for it.
    if (AudioPlayerService *service = AppUtils::instance().audioService)
        AppZone::spawn(service->stop());
    // Straight to the navigator: the route keeps the record itself as its argument.
    Navigator *navigator = NavigateUtils::instance().navigator();
    // Thrown inside the AppZone::guard of navigateToEpisode, which keeps it from reaching the
    // event loop. The audio has already been told to stop by then.
    if (!navigator)
        throw AppError(NavigateUtils::kNoContext);
    navigator->push(u"/play/video"_s, QVariant::fromValue(episode));
}

} // namespace

EpisodeNavigationUtils &EpisodeNavigationUtils::instance()
{
    static EpisodeNavigationUtils utils;
    return utils;
}

EpisodeNavigationUtils *EpisodeNavigationUtils::create(QQmlEngine *, QJSEngine *)
{
    // The instance is a function-local static, so the QML engine must never delete it; C++
    // ownership ensures that. QML and C++ share this one object.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

QString EpisodeNavigationUtils::firstPresentAddress(const AudioBean &episode)
{
    return firstPresent(episode).value_or(QString(u""_s));
}

QString EpisodeNavigationUtils::pictureAddress(const AudioBean &episode)
{
    for (const AttachmentsBean &attachment : episode.attachments) {
        if (!qualifiesAsPicture(attachment))
            continue;
        // The plain url serves only when fullUrl is absent. If the result is empty, the search
        // goes on with the next attachment.
        const QString address = attachment.fullUrl ? *attachment.fullUrl : attachment.url.value_or(QString());
        if (!address.isEmpty())
            return address;
    }
    // No attachment gave an address, so the episode's own one is used; it may be empty as well.
    return firstPresentAddress(episode);
}

void EpisodeNavigationUtils::navigateToEpisode(const AudioBean &episode)
{
    // Must stay ahead of the switch: the image case dereferences the id without a further test.
    if (!episode.id || episode.id->isEmpty()) {
        AppUtils::instance().showToast(u"没有更多节目"_s);
        return;
    }
    logEpisode(episode);
    // QML reaches this directly: nothing may escape into the event loop.
    AppZone::guard([&episode] {
        switch (episode.episodeType) {
        case EpisodeTypeEnum::unknown:
        case EpisodeTypeEnum::audio:
            AppUtils::instance().jumpAndPlayAudio(episode);
            break;
        case EpisodeTypeEnum::video:
            openVideo(episode);
            break;
        case EpisodeTypeEnum::article:
            // The title falls back to a fixed word only when the name is absent; an empty name is
            // passed on as it is.
            AppZone::spawn(NavigateUtils::instance().pushNamed(
                u"/web"_s, QVariantMap{{u"webTitle"_s, episode.name.value_or(u"文章"_s)},
                                       {u"webUrl"_s, firstPresentAddress(episode)}}));
            break;
        case EpisodeTypeEnum::other:
            AppZone::spawn(openInExternalBrowser(episode));
            break;
        case EpisodeTypeEnum::image:
            AppZone::spawn(NavigateUtils::instance().pushNamed(
                u"/images/preview"_s,
                QVariantMap{{u"text"_s, pictureAddress(episode)}, {u"id"_s, *episode.id}}));
            break;
        }
    });
}

void EpisodeNavigationUtils::navigateToEpisodeList(const QList<AudioBean> &episodes, int index)
{
    // An index outside the list has no row to open.
    if (episodes.isEmpty() || index < 0 || index >= episodes.size()) {
        AppUtils::instance().showToast(u"没有更多节目"_s);
        return;
    }
    const AudioBean &episode = episodes.at(index);
    // The same two kinds that navigateToEpisode plays as audio. Here they take the whole list
    // along, so playback can continue past the tapped row.
    if (episode.episodeType == EpisodeTypeEnum::audio || episode.episodeType == EpisodeTypeEnum::unknown)
        AppZone::guard([&] { AppUtils::instance().startNewPlayback(episodes, index); });
    else
        navigateToEpisode(episode);
}

void EpisodeNavigationUtils::navigateToEpisodeList(const QVariantList &episodes, int index)
{
    QList<AudioBean> records;
    records.reserve(episodes.size());
    // An entry that is not an episode record becomes a default one instead of being skipped, which
    // keeps the index pointing at the row that was tapped.
    for (const QVariant &value : episodes)
        records.append(value.value<AudioBean>());
    navigateToEpisodeList(records, index);
}

// Takes the record by value so that the coroutine owns it and does not depend on the caller's
// copy.
QCoro::Task<> EpisodeNavigationUtils::openInExternalBrowser(AudioBean episode)
{
    // Only the first present address is considered: an empty fullUrl leads to the toast even if
    // url is filled.
    const std::optional<QString> address = firstPresent(episode);
    if (!address || address->isEmpty()) {
        AppUtils::instance().showToast(u"没有可用的链接"_s);
        co_return;
    }
    // The launcher hands on only http, https and mailto addresses.
    if (!UrlLauncherUtils::tryLaunchUrl(*address))
        AppUtils::instance().showToast(u"无法打开链接"_s);
}
