#include "vm/home/HomeRecommendViewModel.h"

#include "app/AppZone.h"
#include "repository/HomeRepository.h"

#include <QPointer>

HomeRecommendViewModel::HomeRecommendViewModel(QObject *parent) : QObject(parent) {}

QCoro::Task<> HomeRecommendViewModel::queryMsgCountNoContext()
{
    QPointer<HomeRecommendViewModel> self(this);
    HomeRepository repository;
    auto request = repository.queryHomeUnreadMsgCountNoContext();
    const MsgCountBean answer = co_await request;
    if (!self)
        co_return;
    m_msgCount = answer.count;
    Q_EMIT changed();
}

QCoro::Task<> HomeRecommendViewModel::querySubscribeCountNoContext()
{
    QPointer<HomeRecommendViewModel> self(this);
    HomeRepository repository;
    auto request = repository.queryMySubscribeCountNoContext();
    co_await request;
    if (self)
        Q_EMIT changed();
}

QCoro::Task<> HomeRecommendViewModel::updateReadCount()
{
    QPointer<HomeRecommendViewModel> self(this);
    auto messages = queryMsgCountNoContext();
    co_await messages;
    if (!self)
        co_return;
    auto subscriptions = querySubscribeCountNoContext();
    co_await subscriptions;
}

void HomeRecommendViewModel::startUpdateReadCount()
{
    AppZone::spawn(updateReadCount());
}
