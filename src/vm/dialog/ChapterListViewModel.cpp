/*
 * Loads the recent play history for the sheet and acts on a tapped entry, either replaying audio
 * behind a waiting dialog or opening another kind of episode. A refresh raises m_reload, empties
 * the list and awaits the query, which remembers the number it started under and drops its answer
 * if that has moved on. The coroutines hold a QPointer to the model and test it after an await
 * before touching members, because the model can be destroyed while they are suspended.
 */
#include "vm/dialog/ChapterListViewModel.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "nav/NavigateUtils.h"
#include "repository/PlayHistoryRepository.h"
#include "service/identity/DeviceIdentity.h"
#include "ui/SnackBarHost.h"
#include "vm/common/EpisodeNavigationUtils.h"
#include "vm/common/PlayHistoryUtils.h"

#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
constexpr int kWaitLimitMs = 3000;
const QString kWaitingDialog = u"dialog/NormalLoadingDialog.qml"_s;
} // namespace

ChapterListViewModel::ChapterListViewModel(QObject *parent) : QObject(parent) {}

QVariantList ChapterListViewModel::historyValues() const
{
    QVariantList out;
    for (const PlayHistoryBean &entry : m_historyList)
        out << QVariant::fromValue(entry);
    return out;
}

void ChapterListViewModel::changeTabIndexValue(int index)
{
    if (index == m_tabIndex)
        return;
    m_tabIndex = index;
    Q_EMIT changed();
}

QCoro::Task<> ChapterListViewModel::queryPlayHistoryList()
{
    QPointer<ChapterListViewModel> self(this);
    const quint64 reload = m_reload;
    m_isLoading = true;
    m_hasError = false;
    m_errorMessage.clear();
    Q_EMIT changed();
    try {
        // The exchange empties the text as it is thrown, so just one request fails.
        if (!m_failNext.isEmpty())
            throw AppError(std::exchange(m_failNext, {}));
        // A listener who is not signed in is known by the device id alone.
        auto identity = DeviceIdentity::instance().ensure();
        const QString device = co_await identity;
        Q_UNUSED(device);
        if (!self)
            co_return;
        PlayHistoryRepository repository;
        auto request = repository.queryUsePlayEpisodeHistoryList(PlayHistoryRepository::pageParams(10, 0));
        const QList<PlayHistoryBean> answer = co_await request;
        if (!self)
            co_return;
        // If a second refresh raises m_reload from 1 to 2 while the first waits, the first resumes
        // holding 1 and leaves both the list and the loading flag to the second.
        if (reload != m_reload)
            co_return; // a newer reload owns the list now
        // The answer is appended, so it is the clear in refreshPlayHistoryList that makes it the
        // whole list. A direct call of this method adds to the entries already there.
        if (!answer.isEmpty())
            m_historyList.append(answer);
        m_hasError = false;
        m_errorMessage.clear();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        m_hasError = true;
        m_errorMessage = u"加载播放历史失败，请重试"_s;
        logPrint(u"加载播放历史失败: "_s + QString::fromUtf8(e.what()));
    }
    if (reload != m_reload)
        co_return;
    m_isLoading = false;
    Q_EMIT changed();
}

QCoro::Task<> ChapterListViewModel::refreshPlayHistoryList()
{
    QPointer<ChapterListViewModel> self(this);
    // Must be raised before the query is started, since the query copies the number on entry.
    // Queries already in flight then hold an older one.
    const quint64 reload = ++m_reload;
    m_page = 0;
    m_isLoading = true;
    m_hasError = false;
    m_errorMessage.clear();
    Q_EMIT changed();
    m_historyList.clear();
    try {
        // The query catches its own request failures, so the error state it sets is still in place
        // when this await returns normally.
        auto query = queryPlayHistoryList();
        co_await query;
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        m_hasError = true;
        m_errorMessage = u"刷新播放历史失败，请重试"_s;
        logPrint(u"刷新播放历史失败: "_s + QString::fromUtf8(e.what()));
    }
    if (!self || reload != m_reload)
        co_return;
    m_isLoading = false;
    Q_EMIT changed();
}

void ChapterListViewModel::refresh()
{
    AppZone::spawn(refreshPlayHistoryList());
}

// An empty id, an unknown episode and an empty list all give 0, the same as a match in the first
// row, so the result does not prove that the episode was found.
int ChapterListViewModel::finderHistoryBeanIndex(const QString &episodeId) const
{
    if (episodeId.isEmpty())
        return 0;
    for (int i = 0; i < m_historyList.size(); ++i) {
        if (m_historyList.at(i).episodeIdValue() == episodeId)
            return i;
    }
    return 0;
}

QCoro::Task<> ChapterListViewModel::openHistoryEntry(int index)
{
    if (index < 0 || index >= m_historyList.size())
        co_return;
    QPointer<ChapterListViewModel> self(this);
    // Copies are taken because a refresh can clear m_historyList while the replay below is
    // suspended.
    const PlayHistoryBean entry = m_historyList.at(index);
    const QList<PlayHistoryBean> all = m_historyList;
    const std::optional<AudioBean> episode = entry.episode;
    const EpisodeTypeEnum::Value kind = episode ? episode->episodeType : EpisodeTypeEnum::unknown;
    logPrint(u"Dialog recent play item clicked: "_s + (episode ? episode->name.value_or(QString()) : QString())
             + u", type: "_s + EpisodeTypeEnum::toText(kind) + u", currentDuration: "_s
             + QString::number(entry.currentDuration) + u"s"_s);
    // An entry without an episode, or with an unknown kind, is treated as audio.
    const bool audio = !episode || kind == EpisodeTypeEnum::audio || kind == EpisodeTypeEnum::unknown;
    NavigateUtils &nav = NavigateUtils::instance();
    if (!audio) {
        // The saved second is set on a copy, which leaves the history entry as loaded.
        AudioBean record = *episode;
        logPrint(u"Navigating to "_s + EpisodeTypeEnum::toText(kind) + u" viewer for: "_s + record.name.value_or(QString()));
        record.currentDuration = entry.currentDuration;
        logPrint(u"Set episode currentDuration from play history: "_s + QString::number(record.currentDuration) + u"s"_s);
        // The sheet is popped before navigating, so that the pop cannot hit the page being opened.
        nav.pop();
        EpisodeNavigationUtils::navigateToEpisode(record);
        co_return;
    }
    OverlayOptions modal;
    // The user must not close the waiting dialog, because the code below counts on it lying above
    // the sheet: the first pop takes the dialog and the second the sheet. The overlay is spawned
    // and not awaited, so the replay starts while it is shown.
    modal.dismissible = false;
    AppZone::spawn(nav.showOverlay(kWaitingDialog, QVariant(), modal));
    // Whichever ends first closes the dialogs; the other finds them closed.
    auto closed = std::make_shared<bool>(false);
    // The flag is shared because the timer and the coroutine can each outlive the other. With
    // `this` as context, the timer does not fire once the model is destroyed. Running out of time
    // closes the dialog and the sheet but does not cancel the replay, whose result is then
    // ignored.
    QTimer::singleShot(kWaitLimitMs, this, [self, closed] {
        if (!self || *closed)
            return;
        *closed = true;
        NavigateUtils::instance().pop();
        NavigateUtils::instance().pop();
        logPrint(u"Force closing dialogs after timeout"_s);
    });
    QString failure;
    try {
        if (!m_failNextReplay.isEmpty())
            throw AppError(std::exchange(m_failNextReplay, {}));
        auto replay = PlayHistoryUtils::playHistoryItem(entry, all);
        co_await replay;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
        // An empty text stands for success below, so an exception without a message needs some
        // text.
        if (failure.isEmpty())
            failure = u"error"_s;
    }
    if (!self || *closed)
        co_return;
    *closed = true;
    // Success closes the waiting dialog and the sheet. A failure closes the dialog alone, so the
    // list stays open for another tap.
    if (failure.isEmpty()) {
        nav.pop();
        nav.pop();
        logPrint(u"Dialogs closed after successful play"_s);
    } else {
        logPrint(u"Error playing history item: "_s + failure);
        nav.pop();
        // The message is chosen by a case-sensitive search for "network" in the exception text;
        // anything else gives the general one.
        SnackBarHost::instance().show(failure.contains(u"network"_s) ? u"网络错误，请检查网络连接"_s : u"播放失败"_s,
                                      QColor(0x32, 0x32, 0x32), 3000);
    }
}

void ChapterListViewModel::historyTapped(int index)
{
    AppZone::spawn(openHistoryEntry(index));
}
