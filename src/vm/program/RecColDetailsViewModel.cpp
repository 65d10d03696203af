/*
 * Runs an album page: its details, episode list, favourite star, attachments and
 * continue-listening card. begin() stores the album id and starts four independent requests, and
 * reload() starts the same four again. reload() also raises m_generation, by which the album and
 * episode requests recognise and drop answers to an earlier round. Taps on episodes or the card
 * either feed the audio queue or open the episode's own page, depending on its kind. All times are
 * read from m_clock, which setClock() can replace.
 */
#include "vm/program/RecColDetailsViewModel.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/Clock.h"
#include "base/LogUtils.h"
#include "base/UrlLauncherUtils.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "nav/NavigateUtils.h"
#include "nav/RouteEntry.h"
#include "repository/AlbumRepository.h"
#include "repository/PlayHistoryRepository.h"
#include "service/audio/AudioPlayerService.h"
#include "service/share/ShareService.h"
#include "ui/BarFade.h"
#include "utils/AppUtils.h"
#include "vm/common/EpisodeNavigationUtils.h"
#include "vm/program/DocumentUtils.h"

#include <QGuiApplication>
#include <QUrl>
#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// Video, article, picture and other kinds open their own pages; audio and
// unknown play in the queue.
bool playsInQueue(EpisodeTypeEnum::Value kind)
{
    return kind == EpisodeTypeEnum::audio || kind == EpisodeTypeEnum::unknown;
}

} // namespace

RecColDetailsViewModel::RecColDetailsViewModel(QObject *parent)
    : DetailsPageViewModel(parent)
    , m_clock(&QtClock::instance())
    , m_episodes(new RecordListModel(this))
{
    // On the desktop a window activation is the return to the foreground; the
    // 30 s rule bounds the requests that brings.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                applicationResumed();
        });
}

RecColDetailsViewModel::~RecColDetailsViewModel() = default;

void RecColDetailsViewModel::setClock(Clock *clock)
{
    // Null brings back the QtClock instance, so m_clock can be used without a check. A clock
    // passed in is not deleted here and must outlive this view model.
    m_clock = clock ? clock : &QtClock::instance();
}

void RecColDetailsViewModel::begin(const QVariantMap &arguments)
{
    const QVariant albumId = arguments.value(u"albumId"_s);
    // Without an album id no request starts; reload() keeps the same rule by testing m_albumId.
    if (arguments.isEmpty() || !albumId.isValid() || albumId.isNull())
        return;
    m_albumId = albumId.toString();
    AppZone::spawn(queryAlbumInfo());
    AppZone::spawn(queryAllAudioListByAlbum());
    AppZone::spawn(queryAlbumFavoriteState());
    AppZone::spawn(queryLatestAlbumPlayHistory());
}

// ---- requests ----
// Every request re-checks `self` after its await: the page may have closed.

QCoro::Task<> RecColDetailsViewModel::queryAlbumInfo()
{
    QPointer<RecColDetailsViewModel> self(this);
    // Remembered before the await. If reload() raises the number from 3 to 4 meanwhile, this
    // answer still holds 3 and is dropped, and the loading flags are left to the newer request.
    const quint64 generation = m_generation;
    m_albumLoading = true;
    m_albumFailed = false;
    notify();
    std::optional<AlbumBean> album;
    try {
        auto task = AlbumRepository().queryAlbumDetailsResult(m_albumId);
        const RepoResult<AlbumBean> answer = co_await task;
        // Only the local album is written until self has been checked below, because the view
        // model may be gone when the await resumes.
        if (answer.ok())
            album = answer.value();
    } catch (...) {
        // An answer of another shape: failed like no answer, never a spinner
        // that turns for ever.
        logPrint(u"ERROR: RecColDetailsViewModel.queryAlbumInfo: "_s + describeException(std::current_exception()));
        AppUtils::instance().showToast(u"网络异常，稍后再试"_s);
    }
    if (!self || generation != self->m_generation)
        co_return;
    // A failed load keeps the album already shown (a pull-to-refresh).
    m_albumFailed = !album;
    if (album)
        m_album = std::move(album);
    m_albumLoading = false;
    notify();
}

QCoro::Task<> RecColDetailsViewModel::queryAllAudioListByAlbum()
{
    QPointer<RecColDetailsViewModel> self(this);
    const quint64 generation = m_generation;
    // Kept in a local because m_page can move on while the answer is under way; the branches below
    // must go by the page that was asked for.
    const int page = m_page;
    if (page == 0) {
        m_firstPageLoading = true;
        m_firstPageFailed = false;
        notify();
    }
    try {
        // SkipCount counts rows, so page 2 skips two full pages.
        const QVariantMap params{{u"albumId"_s, m_albumId},
                                 {u"SkipCount"_s, page * kPageSize},
                                 {u"MaxResultCount"_s, kPageSize}};
        auto task = AlbumRepository().queryAllAudioListByAlbumResult(params);
        const RepoResult<QList<AlbumEpisodesBean>> answer = co_await task;
        if (!self || generation != self->m_generation)
            co_return;
        if (!answer.ok()) {
            // The REST client has shown why. The first page shows the error
            // view; a later page is asked again on the next reach of the end.
            if (page == 0) {
                m_firstPageLoading = false;
                m_firstPageFailed = true;
            } else {
                // loadMoreDoSomething() had already raised m_page. If page 3 fails, it goes back
                // to 2, and the next call asks for 3 again.
                m_page = page - 1;
            }
            notify();
            co_return;
        }
        // Reset only now that the new first page is in, so a refresh keeps the old rows while it
        // waits and also when it fails.
        if (page == 0)
            m_episodes->reset();
        const QList<AlbumEpisodesBean> &rows = answer.value();
        if (rows.isEmpty()) {
            m_canLoadMore = false;
        } else {
            // Entries without an episode still count towards a full page.
            m_canLoadMore = rows.size() >= kPageSize;
            QVariantList added;
            for (const AlbumEpisodesBean &row : rows) {
                // The list can thus hold fewer rows than the server has delivered. That does not
                // disturb the paging, as SkipCount is worked out from the page number and not from
                // the model's count.
                if (!row.episode)
                    continue;
                // The answer's rows are const, so the album id is set on a copy, and it is this
                // copy that enters the list.
                AudioBean episode = *row.episode;
                episode.albumId = m_albumId;
                added << QVariant::fromValue(episode);
            }
            m_episodes->append(added);
        }
        if (page == 0)
            m_firstPageLoading = false;
        notify();
    } catch (...) {
        if (!self || generation != self->m_generation)
            co_return;
        if (page == 0) {
            m_firstPageLoading = false;
            m_firstPageFailed = true;
        }
        notify();
        logPrint(u"ERROR: RecColDetailsViewModel.queryAllAudioListByAlbum: "_s
                 + describeException(std::current_exception()));
    }
}

QCoro::Task<> RecColDetailsViewModel::queryAlbumFavoriteState()
{
    QPointer<RecColDetailsViewModel> self(this);
    auto task = AlbumRepository().queryAlbumIsFavorite(m_albumId);
    const bool favourite = co_await task;
    if (!self)
        co_return;
    m_favourite = favourite;
    notify();
}

QCoro::Task<> RecColDetailsViewModel::collectionProgram()
{
    // Without this a quick second tap would send the request again before the first answer has set
    // the star.
    if (m_favouriteBusy)
        co_return;
    QPointer<RecColDetailsViewModel> self(this);
    m_favouriteBusy = true;
    notify();
    try {
        auto task = AlbumRepository().addOrCancelFavoriteAlbumResult(m_albumId);
        const RepoResult<bool> answer = co_await task;
        if (!self)
            co_return;
        m_userId = UserData::getInstance().getStringValue(PrefKeys::id);
        // The user is looked up after the await: with nobody signed in the answer is not applied
        // and no toast appears, but the busy flag still has to be released.
        if (m_userId.isEmpty()) {
            m_favouriteBusy = false;
            notify();
            co_return;
        }
        // A failed request keeps the star: the REST client has shown why.
        if (answer.ok()) {
            // The star takes the state the server reports instead of being flipped here, so the
            // two cannot drift apart on a successful answer.
            m_favourite = answer.value();
            AppUtils::instance().showToast(m_favourite ? u"收藏成功"_s : u"取消收藏成功"_s);
        }
    } catch (...) {
        if (!self)
            co_return;
        AppUtils::instance().showToast(u"操作失败，请重试"_s);
    }
    m_favouriteBusy = false;
    notify();
}

QCoro::Task<> RecColDetailsViewModel::queryLatestAlbumPlayHistory()
{
    const qint64 now = m_clock->nowMs();
    // Whole seconds are compared: 29,999 ms after the last answer gives 29 and returns, 30,000 ms
    // gives 30 and asks. With no successful answer so far the value is unset and the request goes
    // out at once.
    if (m_lastHistoryFetchMs && (now - *m_lastHistoryFetchMs) / 1000 < 30)
        co_return;
    QPointer<RecColDetailsViewModel> self(this);
    m_historyLoading = true;
    notify();
    const QString userId = UserData::getInstance().getStringValue(PrefKeys::id);
    const QString deviceId = UserData::getInstance().getStringValue(PrefKeys::myDefId);
    // The history is looked up by user id, or by device id when nobody is signed in. With neither
    // there is nothing to ask, and the loading flag must be lowered because showHistoryCard()
    // hides the card while it is set.
    if (userId.isEmpty() && deviceId.isEmpty()) {
        m_historyLoading = false;
        notify();
        co_return;
    }
    auto task = PlayHistoryRepository().latestAlbumPlayHistoryResult(m_albumId,
                                                                     userId.isEmpty() ? deviceId : userId);
    const RepoResult<std::optional<PlayHistoryBean>> answer = co_await task;
    if (!self)
        co_return;
    if (answer.ok()) {
        // A successful answer may hold no history at all. That hides the card, and it counts as an
        // answer for the 30 s rule.
        m_latestHistory = answer.value();
        // Read again after the await, so the 30 s run from the arrival of the answer and not from
        // the request.
        m_lastHistoryFetchMs = m_clock->nowMs();
    } else {
        // Not cached: the next return to the foreground asks again.
        m_latestHistory.reset();
        logPrint(u"Error fetching album play history: request failed"_s);
    }
    m_historyLoading = false;
    notify();
}

void RecColDetailsViewModel::applicationResumed()
{
    QPointer<RecColDetailsViewModel> self(this);
    // The timer may fire after the page has closed, hence the QPointer in the capture. m_shown is
    // read when it fires, so a page hidden during the 500 ms asks for nothing.
    m_clock->startTimer(500, [self] {
        if (self && self->m_shown)
            AppZone::spawn(self->queryLatestAlbumPlayHistory());
    });
}

// ---- list ----

void RecColDetailsViewModel::flashbackList()
{
    // Only the model's order is turned round; no request is sent and the paging stays where it is.
    m_episodes->setReversed(!m_episodes->reversed());
    notify();
}

void RecColDetailsViewModel::reload()
{
    if (m_albumId.isEmpty())
        return;
    // Raised before the new requests start, so that they carry the new number and those still
    // running are recognised as old.
    ++m_generation;
    m_page = 0;
    m_canLoadMore = true;
    // Otherwise a refresh within 30 s of the last answer would skip the history request and leave
    // the card as it was.
    m_lastHistoryFetchMs.reset();
    AppZone::spawn(queryAlbumInfo());
    AppZone::spawn(queryAllAudioListByAlbum());
    AppZone::spawn(queryAlbumFavoriteState());
    AppZone::spawn(queryLatestAlbumPlayHistory());
}

void RecColDetailsViewModel::loadMoreDoSomething()
{
    // Raised before the spawn because the coroutine takes its page from m_page. Neither
    // m_canLoadMore nor a running request is tested here, so the caller has to do that first.
    ++m_page;
    AppZone::spawn(queryAllAudioListByAlbum());
}

int RecColDetailsViewModel::barAlphaFor(double offset)
{
    return BarFade::alphaOver100(offset);
}

void RecColDetailsViewModel::toggleFavourite()
{
    AppZone::spawn(collectionProgram());
}

void RecColDetailsViewModel::tapEpisode(int index)
{
    const QList<AudioBean> list = episodeList();
    // The index comes from the view and refers to the list in its present order; one outside the
    // list is ignored.
    if (index < 0 || index >= list.size())
        return;
    const AudioBean &episode = list.at(index);
    if (!playsInQueue(episode.episodeType)) {
        EpisodeNavigationUtils::navigateToEpisode(episode);
        return;
    }
    AudioPlayerService *service = AppUtils::instance().audioService;
    // An episode already queued is jumped to, which keeps the present queue. Otherwise the loaded
    // list becomes the new queue, starting at the tapped row.
    if (!service || service->findPlayTagInQueue(episode.idValue()) >= 0)
        AppUtils::instance().jumpAndPlayAudio(episode);
    else
        AppUtils::instance().startNewPlayback(list, index);
}

void RecColDetailsViewModel::playAll()
{
    const QList<AudioBean> list = episodeList();
    if (list.isEmpty())
        return;
    AppUtils::instance().startNewPlayback(list, 0);
}

void RecColDetailsViewModel::shareAlbum(QQuickItem *button)
{
    if (!m_album) {
        AppUtils::instance().showToast(u"专辑信息加载中，请稍后重试"_s);
        return;
    }
    ShareService::instance().shareAlbumAt(*m_album, button);
}

// ---- attachments ----

QString RecColDetailsViewModel::attachmentIcon(const QString &name)
{
    const QString lower = name.toLower();
    // "Report.PDF" gives "pdf", and "a.tar.gz" gives "gz", which is not in the table and gets the
    // general file icon. A name without a dot is looked up whole, so plain "zip" finds the archive
    // icon.
    const QString extension = lower.contains(u'.') ? lower.section(u'.', -1) : lower;
    static const QList<QPair<QStringList, QString>> table{
        {{u"pdf"_s}, u"picture_as_pdf"_s},
        {{u"doc"_s, u"docx"_s}, u"description"_s},
        {{u"xls"_s, u"xlsx"_s}, u"table_chart"_s},
        {{u"ppt"_s, u"pptx"_s}, u"slideshow"_s},
        {{u"jpg"_s, u"jpeg"_s, u"png"_s, u"gif"_s, u"webp"_s}, u"image"_s},
        {{u"mp3"_s, u"wav"_s, u"flac"_s, u"m4a"_s}, u"audio_file"_s},
        {{u"mp4"_s, u"avi"_s, u"mov"_s, u"wmv"_s}, u"video_file"_s},
        {{u"zip"_s, u"rar"_s, u"7z"_s, u"tar"_s}, u"folder_zip"_s},
    };
    for (const auto &[extensions, icon] : table)
        if (extensions.contains(extension))
            return icon;
    return u"insert_drive_file"_s;
}

QVariantList RecColDetailsViewModel::attachmentRows() const
{
    QVariantList rows;
    if (!m_album)
        return rows;
    for (const AttachmentsBean &a : m_album->attachments) {
        const QString name = a.name.value_or(QString());
        // The rows keep the order of the attachments, because openAttachment() uses the row number
        // as its index. The icon is chosen from the real name, so a nameless entry shows the
        // substitute title with the general file icon.
        rows << QVariantMap{{u"name"_s, name.isEmpty() ? u"附件"_s : name},
                            {u"description"_s, a.description.value_or(QString())},
                            {u"icon"_s, attachmentIcon(name)}};
    }
    return rows;
}

void RecColDetailsViewModel::openAttachment(int index)
{
    if (!m_album || index < 0 || index >= m_album->attachments.size())
        return;
    openAttachmentAt(m_album->attachments.at(index));
}

void RecColDetailsViewModel::openAttachmentAt(const AttachmentsBean &attachment)
{
    // An attachment without an address and one with an empty address are treated alike.
    const QString link = DocumentUtils::attachmentAddress(attachment).value_or(QString());
    if (link.isEmpty()) {
        AppUtils::instance().showToast(u"链接地址为空"_s);
        return;
    }
    try {
        // Strict mode rejects a malformed link, for example one with a raw space, where the
        // default mode would try to repair it.
        const QUrl url(link, QUrl::StrictMode);
        // Thrown so that a malformed link takes the same way out as an exception from the
        // launcher: one log line and one toast.
        if (!url.isValid())
            throw std::runtime_error(url.errorString().toStdString());
        // Links come from the server: only web addresses reach the opener.
        const QString scheme = url.scheme().toLower();
        // The scheme is tested first, so for any other scheme the launcher is not called at all; a
        // refused launch shows the same toast.
        if ((scheme != u"http"_s && scheme != u"https"_s) || !UrlLauncherUtils::tryLaunchUrl(link))
            AppUtils::instance().showToast(u"无法打开链接"_s);
    } catch (const std::exception &e) {
        logPrint(u"Error launching URL: "_s + QString::fromStdString(e.what()));
        AppUtils::instance().showToast(u"打开链接失败"_s);
    }
}

// ---- continue-listening card ----

bool RecColDetailsViewModel::showHistoryCard() const
{
    // A history record can come without its episode; the card then stays hidden, as there would be
    // nothing to play.
    return !m_historyLoading && m_latestHistory && m_latestHistory->episode;
}

QString RecColDetailsViewModel::historyTitle() const
{
    return m_latestHistory ? m_latestHistory->episodeValue().nameValue() : QString();
}

int RecColDetailsViewModel::historyTotalSeconds() const
{
    if (!m_latestHistory)
        return 0;
    // Falls back in steps: the record's total, then the episode's duration, then the position
    // reached. With a total of 0 and an episode of 1800 s the result is 1800; if both are missing
    // and 90 s were heard it is 90, which historyProgress() shows as complete.
    int total = m_latestHistory->totalDuration;
    if (total < 1 && m_latestHistory->episodeValue().duration > 0)
        total = m_latestHistory->episodeValue().duration;
    if (total < 1 && m_latestHistory->currentDuration > 0)
        total = m_latestHistory->currentDuration;
    return total;
}

QString RecColDetailsViewModel::historyHeardText() const
{
    return AppUtils::formatDuration(m_latestHistory ? qMax(0, m_latestHistory->currentDuration) : 0);
}

QString RecColDetailsViewModel::historyTotalText() const
{
    return AppUtils::formatDuration(qMax(0, historyTotalSeconds()));
}

QString RecColDetailsViewModel::historyPlayedText() const
{
    if (!m_latestHistory)
        return {};
    const QString when = formatPlayedTime(m_latestHistory->lastPlayedTimeValue(),
                                          QDateTime::fromMSecsSinceEpoch(m_clock->nowMs()));
    // No readable time means no text, rather than the bare suffix.
    if (when.isEmpty())
        return {};
    return when == u"刚刚"_s ? u"刚刚播放"_s : when + u"播放"_s;
}

double RecColDetailsViewModel::historyProgress() const
{
    const int total = historyTotalSeconds();
    // A total below 1 is caught here, before the division.
    if (!m_latestHistory || total < 1 || m_latestHistory->currentDuration < 1)
        return 0;
    // The cast avoids integer division: 450 of 1800 gives 0.25, not 0. A position beyond the total
    // is held at 1.
    return qBound(0.0, double(m_latestHistory->currentDuration) / total, 1.0);
}

QString RecColDetailsViewModel::historyPercentText() const
{
    // Rounds halves up: a progress of 0.125 is 12.5 and shows as 13%.
    return QString::number(int(std::floor(historyProgress() * 100 + 0.5))) + u'%';
}

QString RecColDetailsViewModel::formatPlayedTime(const QString &text, const QDateTime &now)
{
    if (text.isEmpty())
        return {};
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    // Text that neither format can read gives an empty result, which historyPlayedText() passes on
    // as no text.
    if (!at.isValid())
        return {};
    const qint64 seconds = at.secsTo(now);
    // A time in the future gives negative seconds and lands here too, so a server clock slightly
    // ahead of this device still reads as just now.
    if (seconds < 60)
        return u"刚刚"_s;
    if (seconds < 3600)
        return QString::number(seconds / 60) + u"分钟前"_s;
    if (seconds < 86400)
        return QString::number(seconds / 3600) + u"小时前"_s;
    // These are full spans of 24 hours, not calendar days: 25 hours ago gives 1, and 47 hours ago
    // still does.
    const qint64 days = seconds / 86400;
    if (days == 1)
        return u"昨天"_s;
    if (days == 2)
        return u"前天"_s;
    if (days < 7)
        return QString::number(days) + u"天前"_s;
    // Division drops the remainder: 20 days become 2 weeks, and below, 59 days become 1 month.
    if (days < 30)
        return QString::number(days / 7) + u"周前"_s;
    if (days < 365)
        return QString::number(days / 30) + u"个月前"_s;
    return u"很久以前"_s;
}

void RecColDetailsViewModel::tapHistoryCard()
{
    if (!m_latestHistory || !m_latestHistory->episode)
        return;
    const AudioBean episode = *m_latestHistory->episode;
    const qint64 saved = m_latestHistory->currentDuration;
    AudioPlayerService *service = AppUtils::instance().audioService;
    const auto current = service ? service->currentMediaItem() : std::nullopt;
    // The player already holds this episode, so it is resumed in place and the queue is not
    // rebuilt.
    if (current && episodeIdOf(*current) == episode.idValue()) {
        if (!service->isPlaying())
            AppZone::spawn(service->play());
        // The player reports milliseconds, while the history is kept in seconds.
        const qint64 position = service->currentPosition() / 1000;
        // Small differences are left alone to avoid an audible jump: saved 300 against position
        // 303 stays, against 310 it seeks back to 300,000 ms.
        if (saved > 0 && std::llabs(saved - position) > 5)
            AppZone::spawn(service->seek(saved * 1000));
        if (playsInQueue(episode.episodeType))
            AppZone::spawn(NavigateUtils::instance().pushNamed(u"/play/audio"_s));
        return;
    }
    // Kinds with a page of their own leave here, so the saved position is used only for episodes
    // that play in the queue.
    if (!playsInQueue(episode.episodeType)) {
        EpisodeNavigationUtils::navigateToEpisode(episode);
        return;
    }
    const QList<AudioBean> list = episodeList();
    // Only the pages loaded so far are searched. An episode from a later page is not found and is
    // played as a queue of one.
    int found = -1;
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).idValue() == episode.idValue()) {
            found = i;
            break;
        }
    if (found >= 0)
        AppUtils::instance().startNewPlayback(list, found);
    else
        AppUtils::instance().startNewPlayback({episode}, 0);
    // The seek is put off because playback has only just been started; seekLater() waits and then
    // checks that this episode is still the current one.
    if (saved > 0)
        AppZone::spawn(seekLater(episode.idValue(), saved));
}

// The id is taken by value, since the coroutine goes on after tapHistoryCard() has returned and
// its locals are gone.
QCoro::Task<> RecColDetailsViewModel::seekLater(QString episodeId, qint64 seconds)
{
    QPointer<RecColDetailsViewModel> self(this);
    Clock *clock = m_clock;
    auto wait = clock->sleep(800);
    co_await wait;
    if (!self)
        co_return;
    // Fetched after the wait and not before, so the pointer is the one in force when the seek is
    // made.
    AudioPlayerService *service = AppUtils::instance().audioService;
    if (!service)
        co_return;
    // The queue may have changed meanwhile: seek only the episode we started.
    const auto current = service->currentMediaItem();
    if (!current || episodeIdOf(*current) != episodeId)
        co_return;
    // Seconds become milliseconds: a saved 95 seeks to 95,000.
    auto seek = service->seek(seconds * 1000);
    co_await seek;
}
