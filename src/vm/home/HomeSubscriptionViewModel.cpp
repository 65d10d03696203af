/*
 * Keeps the subscribed programmes and which one is selected, and fetches episodes for that
 * selection. A load empties the strip, waits for the repository, then finds the earlier selection
 * again by programme id; fetchEpisodesByPage reads only that id, so index and id have to change
 * together. Without a stored token no list request is made. Outcomes of a list load are kept as
 * state and announced through changed, whereas an episode failure is raised to the caller.
 */
#include "vm/home/HomeSubscriptionViewModel.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "repository/EpisodeRepository.h"
#include "repository/RepositorySupport.h"
#include "repository/SubscriptionRepository.h"

#include <QPointer>

using namespace Qt::StringLiterals;

HomeSubscriptionViewModel::HomeSubscriptionViewModel(QObject *parent) : QObject(parent) {}

// Builds a new list of wrapped copies on each read, so QML sees later edits to the strip only
// after changed makes it read again.
QVariantList HomeSubscriptionViewModel::subListValue() const
{
    QVariantList list;
    list.reserve(m_subList.size());
    for (const SubPodcastBean &bean : m_subList)
        list.append(QVariant::fromValue(bean));
    return list;
}

void HomeSubscriptionViewModel::checkLoginStatus()
{
    const UserData &store = UserData::instance();
    if (!store.getStringValue(PrefKeys::token).isEmpty()) {
        m_userId = store.getStringValue(PrefKeys::id);
    } else {
        m_userId.clear();
        m_subList.clear();
    }
    Q_EMIT changed();
}

QCoro::Task<> HomeSubscriptionViewModel::queryMySubPodcastList(bool background)
{
    if (UserData::instance().getStringValue(PrefKeys::token).isEmpty()) {
        m_isLoading = false;
        m_subListFailed = false;
        m_subList.clear();
        Q_EMIT changed();
        co_return;
    }
    m_isLoading = true;
    m_subListFailed = false;
    Q_EMIT changed();
    // The id is remembered rather than the index, because the new answer may hold the programmes
    // in another order.
    const QString previous = m_checkedPodcastId;
    // Each load empties the strip when it starts and replaces it with its own
    // answer, so overlapping loads never show a programme twice.
    m_subList.clear();

    // Guards the resumption after the co_await: the object may be gone by then, so each path below
    // checks this before it writes a member.
    QPointer<HomeSubscriptionViewModel> self(this);
    SubscriptionRepository repository;
    try {
        RequestOptions options;
        options.openLoginOn401 = !background;
        auto request = repository.queryMySubscriptionList({{u"SkipCount"_s, 0}, {u"MaxResultCount"_s, kPageSize}},
                                                          std::move(options));
        QList<SubPodcastBean> answer = co_await request;
        if (!self)
            co_return;
        m_isLoading = false;
        m_subList = std::move(answer);
        if (!m_subList.isEmpty()) {
            // -1 means not found. With "b" selected and an answer of a, c, b the loop gives 2 and
            // the selection moves to index 2; if "b" is missing, the first programme is selected
            // instead. An empty answer skips this block and leaves index and id unchanged.
            int kept = -1;
            if (!previous.isEmpty()) {
                for (int i = 0; i < m_subList.size(); ++i) {
                    if (m_subList.at(i).podcastId == previous) {
                        kept = i;
                        break;
                    }
                }
            }
            if (kept >= 0) {
                m_checkSubIndex = kept;
                m_checkedPodcastId = previous;
            } else {
                m_checkSubIndex = 0;
                m_checkedPodcastId = m_subList.first().podcastIdValue();
            }
        }
    } catch (const RepoFailure &failure) {
        // The REST client has shown its toast; the strip stays empty.
        if (!self)
            co_return;
        // Cleared on each path separately, since a flag left set would keep the tab in its loading
        // state. In the background 401 case subListFailed stays false from the start of the load,
        // so the tab does not report an error.
        m_isLoading = false;
        // The stored sign-in is no longer valid; the login page was not
        // opened for a load the listener did not ask for.
        if (background && failure.statusCode() == 401)
            m_userId.clear();
        else
            m_subListFailed = true;
    } catch (...) {
        if (!self)
            co_return;
        m_isLoading = false;
        m_subListFailed = true;
    }
    Q_EMIT changed();
}

void HomeSubscriptionViewModel::startQueryMySubPodcastList(bool background)
{
    AppZone::spawn(queryMySubPodcastList(background));
}

// The id is copied into params before the wait and no member is used after it, so a selection
// change or the object's destruction meanwhile does not affect this page. A skipCount of 20 asks
// for the 10 episodes after the first 20.
QCoro::Task<QList<AudioBean>> HomeSubscriptionViewModel::fetchEpisodesByPage(int skipCount)
{
    if (m_checkedPodcastId.isEmpty())
        co_return {};
    const QVariantMap params{{u"PodcastId"_s, m_checkedPodcastId},
                             {u"MaxResultCount"_s, kEpisodePageSize},
                             {u"SkipCount"_s, skipCount}};
    QList<AudioBean> rows;
    try {
        // The result form: a failed or non-JSON answer is the timeline's
        // error view, never an empty timeline.
        EpisodeRepository repository;
        auto request = repository.queryPodcastAllEpisodeListResult(params);
        rows = (co_await request).valueOrRaise();
    } catch (...) {
        throw AppError(u"加载节目列表失败，请重试"_s);
    }
    co_return rows;
}

void HomeSubscriptionViewModel::changeSubIndexValue(int index)
{
    if (index == m_checkSubIndex)
        return;
    // Must run before the index moves, while it still points at the programme being left. The
    // range check covers an empty or shorter strip.
    if (m_checkSubIndex >= 0 && m_checkSubIndex < m_subList.size())
        m_subList[m_checkSubIndex].episodeRecentUpdatedCount = 0;
    m_checkSubIndex = index;
    // An index outside the strip gives an empty id, for which fetchEpisodesByPage returns an empty
    // list without a request.
    m_checkedPodcastId = index >= 0 && index < m_subList.size() ? m_subList.at(index).podcastIdValue() : QString();
    Q_EMIT changed();
}
