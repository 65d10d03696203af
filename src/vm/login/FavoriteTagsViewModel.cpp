/*
 * Loads the hot tags into a list model once QML has finished building the object, keeps the ids
 * the user taps and sends them on the way to the next page. The network calls are coroutines
 * handed to AppZone::spawn. The choice lives in m_checkedIds, which addCheckedToList edits and
 * addHotTagLabel reads.
 */
#include "vm/login/FavoriteTagsViewModel.h"

#include "base/AppZone.h"
#include "bean/BeanVariant.h"
#include "nav/NavigateUtils.h"
#include "repository/HomeRepository.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {
const QString kProgrammesRoute = u"/login/recSubProgram"_s;
}

FavoriteTagsViewModel::FavoriteTagsViewModel(QObject *parent) : QObject(parent) {}

FavoriteTagsViewModel::~FavoriteTagsViewModel() = default;

void FavoriteTagsViewModel::componentComplete()
{
    AppZone::spawn(queryRegisterHotTags());
}

QCoro::Task<> FavoriteTagsViewModel::queryRegisterHotTags()
{
    // The object may be destroyed during the await; the guarded pointer is then null and m_tags is
    // left alone.
    QPointer<FavoriteTagsViewModel> self(this);
    HomeRepository repository;
    QCoro::Task<QList<RecommendHotTagBean>> request = repository.queryHomeRecommendHotTags(
        QVariantMap{{u"SkipCount"_s, 0}, {u"MaxResultCount"_s, kTagCount}});
    const QList<RecommendHotTagBean> tags = co_await std::move(request);
    if (!self)
        co_return;
    if (!tags.isEmpty())
        m_tags.append(toVariantList(tags));
    Q_EMIT changed();
}

void FavoriteTagsViewModel::addCheckedToList(const QString &id)
{
    // With [a, b], tapping a gives [b]; tapping it again gives [b, a], so an id chosen anew moves
    // to the end.
    if (m_checkedIds.contains(id))
        m_checkedIds.removeAll(id);
    else
        m_checkedIds.append(id);
    Q_EMIT changed();
}

QCoro::Task<> FavoriteTagsViewModel::addHotTagLabel()
{
    HomeRepository repository;
    QCoro::Task<QString> request = repository.commitUserSelectorTags(QVariantMap{{u"tagIds"_s, m_checkedIds}});
    co_await std::move(request);
}

void FavoriteTagsViewModel::next()
{
    AppZone::spawn(addHotTagLabel());
    AppZone::spawn(NavigateUtils::instance().pushNamed(kProgrammesRoute));
}

void FavoriteTagsViewModel::skip()
{
    AppZone::spawn(NavigateUtils::instance().pushNamed(kProgrammesRoute));
}
