/*
 * Pages the listener's subscriptions into a list model and changes them one programme at a time. A
 * tap turns the row into a bean, the bean's unSubscribed flag picks the request, and both
 * directions meet in changeSubscription. That coroutine marks the id as in progress, awaits the
 * server and then rewrites the matching record. The record is looked up by podcast id rather than
 * by the tapped index, because the rows can change while the request runs.
 */
#include "vm/mine/MySubscriptionViewModel.h"

#include "base/AppError.h"
#include "base/AppZone.h"
#include "base/LogUtils.h"
#include "bean/BeanVariant.h"
#include "bean/SubPodcastBean.h"
#include "nav/NavigateUtils.h"
#include "repository/PodcastRepository.h"
#include "repository/SubscriptionRepository.h"

using namespace Qt::StringLiterals;

MySubscriptionViewModel::MySubscriptionViewModel(QObject *parent) : QObject(parent)
{
    m_subscriptions.setPageSize(kPageSize);
    m_subscriptions.setFetcher(&MySubscriptionViewModel::fetchPage);
}

MySubscriptionViewModel::~MySubscriptionViewModel() = default;

void MySubscriptionViewModel::setRoute(RouteEntry *route)
{
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
}

// The repository raises on every failure: it becomes the list's error view.
QCoro::Task<PagedPage> MySubscriptionViewModel::fetchPage(int index)
{
    // SkipCount counts records, not pages: with kPageSize 10, index 0 skips 0 and index 2 skips
    // 20.
    QueryParams params{{u"MaxResultCount"_s, kPageSize}, {u"SkipCount"_s, index * kPageSize}};
    SubscriptionRepository repository;
    auto task = repository.queryMySubscriptionList(params);
    const QList<SubPodcastBean> rows = co_await task;
    co_return PagedPage::bySize(toVariantList(rows), kPageSize);
}

void MySubscriptionViewModel::toggleSubscription(int index)
{
    const QVariant record = m_subscriptions.recordAt(index);
    if (!record.isValid())
        return;
    const SubPodcastBean subscription = record.value<SubPodcastBean>();
    const QString id = subscription.podcastIdValue();
    // One request per programme at a time: its control is a spinner meanwhile.
    if (m_inProgress.contains(id))
        return;
    if (subscription.unSubscribed)
        AppZone::spawn(addSubPodcast(id));
    else
        AppZone::spawn(cancelSubPodcast(id));
}

void MySubscriptionViewModel::openProgramme(int index)
{
    const QVariant record = m_subscriptions.recordAt(index);
    if (!record.isValid())
        return;
    const QString id = record.value<SubPodcastBean>().podcastIdValue();
    AppZone::spawn(NavigateUtils::instance().pushNamed(u"/program/details"_s, QVariantMap{{u"CategoryId"_s, id}}));
}

QCoro::Task<bool> MySubscriptionViewModel::addSubPodcast(QString podcastId)
{
    return changeSubscription(std::move(podcastId), true);
}

QCoro::Task<bool> MySubscriptionViewModel::cancelSubPodcast(QString podcastId)
{
    return changeSubscription(std::move(podcastId), false);
}

QCoro::Task<bool> MySubscriptionViewModel::changeSubscription(QString podcastId, bool subscribe)
{
    QPointer<MySubscriptionViewModel> self(this);
    // The id goes in before the first co_await, so a second tap during the request finds it in
    // toggleSubscription and is dropped.
    m_inProgress.insert(podcastId);
    Q_EMIT inProgressChanged();
    bool ok = false;
    try {
        PodcastRepository repository;
        auto task = subscribe ? repository.addSubscribePodcast(podcastId) : repository.cancelSubscribePodcast(podcastId);
        ok = co_await task;
    } catch (...) {
        logPrint(u"ERROR: MySubscriptionViewModel.changeSubscription: "_s + describeException(std::current_exception()));
        // An error counts as a refusal: the id is still released below and the record stays as it
        // was.
        ok = false;
    }
    // The view model may be gone after the await; the caller still gets the answer, but no member
    // is touched.
    if (!self)
        co_return ok;
    m_inProgress.remove(podcastId);
    Q_EMIT inProgressChanged();
    // markRecord takes the unsubscribed state, the opposite of subscribe: a successful subscribe
    // stores false.
    if (ok)
        markRecord(podcastId, !subscribe);
    co_return ok;
}

// Changes the first record with this id; if a reload has dropped it, the loop ends without
// touching the list.
void MySubscriptionViewModel::markRecord(const QString &podcastId, bool unSubscribed)
{
    const QVariantList &records = m_subscriptions.records();
    for (int i = 0; i < records.size(); ++i) {
        SubPodcastBean subscription = records.at(i).value<SubPodcastBean>();
        if (subscription.podcastIdValue() != podcastId)
            continue;
        subscription.unSubscribed = unSubscribed;
        // The bean is a copy, so the new flag reaches the list only through replaceAt.
        m_subscriptions.replaceAt(i, QVariant::fromValue(subscription));
        return;
    }
}
