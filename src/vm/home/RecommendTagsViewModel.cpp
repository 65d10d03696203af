#include "vm/home/RecommendTagsViewModel.h"

#include "base/AppZone.h"
#include "bean/BeanVariant.h"

#include <QPointer>

using namespace Qt::StringLiterals;

RecommendTagsViewModel::RecommendTagsViewModel(QObject *parent)
    : QObject(parent)
{
}

QVariantList RecommendTagsViewModel::tagListVariant() const
{
    return toVariantList(m_tagList);
}

void RecommendTagsViewModel::setDialogData(const QList<RecommendHotTagBean> &list)
{
    m_tagList = list;
    Q_EMIT changed();
}

void RecommendTagsViewModel::addCheckedToList(const QString &id)
{
    m_selectedIds = QStringList{id};
    Q_EMIT changed();
}

void RecommendTagsViewModel::setPageIndex(int index)
{
    m_pageIndex = index;
    Q_EMIT changed();
}

bool RecommendTagsViewModel::loadNextPage()
{
    if (m_noMoreTags || m_loading)
        return false;
    ++m_pageIndex;
    AppZone::spawn(queryTagLabelData());
    return true;
}

QCoro::Task<> RecommendTagsViewModel::queryTagLabelData()
{
    QPointer<RecommendTagsViewModel> self(this);
    const int requested = m_pageIndex;
    m_loading = true;
    Q_EMIT changed();
    auto task = m_repo.queryHomeRecommendHotTags(
        {{u"SkipCount"_s, requested * kPageSize}, {u"MaxResultCount"_s, kPageSize}});
    QList<RecommendHotTagBean> tags;
    try {
        tags = co_await task;
    } catch (...) {
        if (self) {
            self->m_loading = false;
            Q_EMIT self->changed();
        }
        throw;
    }
    if (!self)
        co_return; // the sheet closed while the page was on its way
    m_loading = false;
    if (tags.isEmpty()) {
        // A failed or empty page is not kept as received: the next arrival at
        // the end asks for the same page again, and the index handed back to
        // the recommend tab stays the last page that really arrived.
        if (m_pageIndex == requested && requested > 0)
            --m_pageIndex;
    } else {
        m_noMoreTags = tags.size() < kPageSize;
        m_tagList.append(tags);
    }
    Q_EMIT changed();
}
