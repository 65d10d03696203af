/*
 * Fills a list of recommended programmes when the QML object is complete and lets the user
 * subscribe or unsubscribe them by id. m_subscribedIds starts empty and changes only after the
 * server has confirmed a request, and its content decides which request the next tap sends.
 */
#include "vm/login/RecSubProgramViewModel.h"

#include "base/AppZone.h"
#include "bean/BeanVariant.h"
#include "nav/NavigateUtils.h"
#include "repository/PodcastRepository.h"

#include <QPointer>

using namespace Qt::StringLiterals;

RecSubProgramViewModel::RecSubProgramViewModel(QObject *parent) : QObject(parent) {}

RecSubProgramViewModel::~RecSubProgramViewModel() = default;

void RecSubProgramViewModel::componentComplete()
{
    AppZone::spawn(queryRecommend());
}

QCoro::Task<> RecSubProgramViewModel::queryRecommend()
{
    QPointer<RecSubProgramViewModel> self(this);
    PodcastRepository repository;
    QCoro::Task<QList<PodcastBean>> request = repository.queryRegisterHotTags();
    const QList<PodcastBean> programmes = co_await std::move(request);
    if (!self)
        co_return;
    m_programmes.reset(toVariantList(programmes));
    Q_EMIT changed();
}

// The id is taken by value: it is used again after the await, when the string behind
// togglePodcast's reference may be gone.
QCoro::Task<> RecSubProgramViewModel::addOrCancelPodcast(QString id)
{
    QPointer<RecSubProgramViewModel> self(this);
    PodcastRepository repository;
    // The branch is picked before the await, so a tap made while an earlier request is pending
    // still goes by the old list.
    if (m_subscribedIds.contains(id)) {
        QCoro::Task<bool> request = repository.cancelSubscribePodcast(id);
        const bool ended = co_await std::move(request);
        if (!self)
            co_return;
        // Every occurrence goes, so no stray copy keeps the pill filled.
        if (ended)
            m_subscribedIds.removeAll(id);
    } else {
        QCoro::Task<bool> request = repository.addSubscribePodcast(id);
        const bool subscribed = co_await std::move(request);
        if (!self)
            co_return;
        // Two quick taps both subscribe: the id is kept once.
        if (subscribed && !m_subscribedIds.contains(id))
            m_subscribedIds.append(id);
    }
    // Emitted after a false answer too, when the list is unchanged.
    Q_EMIT changed();
}

void RecSubProgramViewModel::togglePodcast(const QString &id)
{
    AppZone::spawn(addOrCancelPodcast(id));
}

void RecSubProgramViewModel::goHome()
{
    AppZone::spawn(NavigateUtils::instance().pushNamedAndRemoveUntil(u"/"_s));
}
