/*
 * Feeds a paged album list for one category. The list model asks the fetcher for a page by index,
 * and the fetcher turns that into a skip count, runs the request and wraps the rows as a page. The
 * category comes from the route when the component completes, so the route has to be set by then.
 */
#include "vm/program/CollectionRecViewModel.h"

#include "base/AppError.h"
#include "bean/BeanVariant.h"
#include "repository/HomeRepository.h"

using namespace Qt::StringLiterals;

CollectionRecViewModel::CollectionRecViewModel(QObject *parent) : QObject(parent)
{
    m_albums.setPageSize(kPageSize);
    // The id is read at each fetch, so the one stored later by componentComplete is used. It is
    // passed by value to a static coroutine, which never touches this object.
    m_albums.setFetcher([this](int index) { return fetchPage(m_categoryId, index); });
}

CollectionRecViewModel::~CollectionRecViewModel() = default;

void CollectionRecViewModel::setRoute(RouteEntry *route)
{
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
}

void CollectionRecViewModel::componentComplete()
{
    const QVariantMap args = m_route ? m_route->argument().toMap() : QVariantMap();
    const QVariant name = args.value(u"podcastName"_s);
    // Only real strings are accepted; otherwise the title stays as it was. The id below must also
    // be non-empty.
    if (name.typeId() == QMetaType::QString)
        m_title = name.toString();
    const QVariant id = args.value(u"podcastId"_s);
    if (id.typeId() == QMetaType::QString && !id.toString().isEmpty())
        m_categoryId = id.toString();
    Q_EMIT argumentsRead();
}

QCoro::Task<QList<AlbumBean>> CollectionRecViewModel::queryAlbumListAsync(QVariantMap params)
{
    HomeRepository repository;
    try {
        // A failed request raises: the list shows its error view, not "暂无内容".
        auto task = repository.queryAlbumByCategoryListData(params, true);
        // Awaited inside the try block, because a failure surfaces at the await; handing the task
        // back unawaited would bypass both handlers.
        co_return co_await task;
    } catch (const AppError &e) {
        throw AppError(u"加载失败: "_s + e.message());
    } catch (const std::exception &e) {
        throw AppError(u"加载失败: "_s + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<PagedPage> CollectionRecViewModel::fetchPage(QString categoryId, int index)
{
    // Index 2 with 10 rows a page skips 20 rows and asks for 10.
    auto task = queryAlbumListAsync(
        {{u"CategoryId"_s, categoryId}, {u"SkipCount"_s, index * kPageSize}, {u"MaxResultCount"_s, kPageSize}});
    const QList<AlbumBean> rows = co_await task;
    co_return PagedPage::bySize(toVariantList(rows), kPageSize);
}
