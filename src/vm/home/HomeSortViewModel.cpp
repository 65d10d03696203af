/*
 * Loads the category column and the programme pages shown beside it, straight through the REST
 * client. The column load stores its answer in the object and emits changed, while the two
 * programme fetches store nothing and hand their rows or an AppError back to the caller. Both
 * fetches share one helper, so a failed request and an unreadable answer end in the same error
 * text.
 */
#include "vm/home/HomeSortViewModel.h"

#include "base/AppError.h"
#include "base/LogUtils.h"
#include "bean/JsonReader.h"
#include "net/AppNet.h"
#include "repository/RepositorySupport.h"

#include <QPointer>

using namespace Qt::StringLiterals;

const QString HomeSortViewModel::kCategoriesPath = u"/api/podcast-management/category/flutter/podcast-categories"_s;
const QString HomeSortViewModel::kByCategoryPath = u"/api/podcast-management/podcast/flutter/by-category-id"_s;
const QString HomeSortViewModel::kTopsPath = u"/api/podcast-management/podcast/flutter/tops"_s;

namespace {
// An answer that is not JSON fails as a failed request does, with its toast.
bool readable(const NetResult &answer, const QString &method)
{
    // Three outcomes: a failed request gives false without another report here, an answer that did
    // not stay plain text gives true, and plain text is reported as a failure and gives false.
    if (!answer.ok())
        return false;
    if (!answer.isText())
        return true;
    Repo::notJsonFailure(RepoCall{u"HomeSortViewModel"_s, method}, answer);
    return false;
}

// The arguments are taken by value because the coroutine frame must own them across the co_await;
// references to a caller's temporaries could dangle.
QCoro::Task<QList<PodcastBean>> fetchProgrammes(QString path, QueryParams query, QString failure)
{
    try {
        auto request = AppNet::instance().get(path, std::move(query));
        const NetResult answer = co_await request;
        if (!readable(answer, u"fetchProgrammes"_s))
            throw AppError(failure);
        co_return listOf<PodcastBean>(answer.json());
    } catch (const AppError &) {
        // Keeps the AppError raised above as it is; without this clause the catch-all would log it
        // and wrap it again.
        throw;
    } catch (...) {
        logPrint(failure + u" "_s + describeException(std::current_exception()));
        throw AppError(failure);
    }
}
} // namespace

HomeSortViewModel::HomeSortViewModel(QObject *parent) : QObject(parent) {}

CategoryBean HomeSortViewModel::recommendEntry()
{
    CategoryBean entry;
    entry.name = u"推荐节目"_s;
    entry.id = u"0"_s;
    return entry;
}

QVariantList HomeSortViewModel::allCategoryListValue() const
{
    QVariantList list;
    for (const CategoryBean &category : m_allCategoryList)
        list.append(QVariant::fromValue(category));
    return list;
}

QCoro::Task<> HomeSortViewModel::queryAllCategoryList()
{
    // The object can be destroyed while the request is pending, so no member may be touched after
    // the co_await until this pointer has been checked.
    QPointer<HomeSortViewModel> self(this);
    QList<CategoryBean> list;
    // Tells a failure from a successful answer with no categories, since both leave the list
    // empty.
    bool loaded = false;
    try {
        auto request = AppNet::instance().get(kCategoriesPath);
        const NetResult answer = co_await request;
        if (readable(answer, u"queryAllCategoryList"_s)) {
            list = listOf<CategoryBean>(answer.json());
            loaded = true;
        }
    } catch (...) {
        logPrint(u"HomeSortViewModel queryAllCategoryList error: "_s + describeException(std::current_exception()));
        list.clear();
    }
    if (!self)
        co_return;
    // A failed ask keeps the categories already shown; the next page 0 of
    // the grid (重试, pull-to-refresh) asks again.
    if (!loaded && self->m_categoryListLoaded)
        co_return;
    self->m_categoryListLoaded = loaded;
    // Prepended after every load that gets this far, so index 0 is the recommend entry even when
    // the first load failed. With 8 categories the column has 9 entries, and a selection of 9 or
    // more falls back to 0.
    list.prepend(recommendEntry());
    m_allCategoryList = std::move(list);
    // A reloaded list shorter than the selection selects the recommend entry.
    if (m_selectedIndex >= m_allCategoryList.size())
        m_selectedIndex = 0;
    Q_EMIT changed();
}

QCoro::Task<QList<PodcastBean>> HomeSortViewModel::fetchContentListByCategory(QVariantMap params)
{
    QueryParams query;
    // Only these three keys are passed on, and a key missing from params is left out of the query.
    for (const QString &key : {u"SkipCount"_s, u"MaxResultCount"_s, u"CategoryId"_s})
        if (params.contains(key))
            query.add(key, params.value(key));
    auto fetch = fetchProgrammes(kByCategoryPath, std::move(query), u"加载分类内容失败，请重试"_s);
    co_return co_await fetch;
}

QCoro::Task<QList<PodcastBean>> HomeSortViewModel::fetchRecommendPodcastList(QVariantMap params)
{
    // A missing SkipCount counts as 0 and sends the request; a value such as 10 ends the paging
    // with an empty list.
    if (params.value(u"SkipCount"_s, 0).toInt() > 0)
        co_return {};
    auto fetch = fetchProgrammes(kTopsPath, {}, u"加载推荐节目失败，请重试"_s);
    co_return co_await fetch;
}

void HomeSortViewModel::changeCategoryIndexValue(int index)
{
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    Q_EMIT changed();
}
