#pragma once

#include "bean/RecommendHotTagBean.h"
#include "repository/HomeRepository.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The tag picker's data: the tags shown, the one chosen key, and the paging
// position (index of the last page of 10 tags requested or received).
class RecommendTagsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by RecommendTagsDialogState")
    Q_PROPERTY(QVariantList tagList READ tagListVariant NOTIFY changed)
    Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY changed)
    Q_PROPERTY(int pageIndex READ pageIndex NOTIFY changed)
    Q_PROPERTY(bool noMoreTags READ noMoreTags NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
public:
    static constexpr int kPageSize = 10;

    explicit RecommendTagsViewModel(QObject *parent = nullptr);

    QList<RecommendHotTagBean> tagList() const { return m_tagList; }
    QVariantList tagListVariant() const;
    QStringList selectedIds() const { return m_selectedIds; }
    int pageIndex() const { return m_pageIndex; }
    bool noMoreTags() const { return m_noMoreTags; }
    bool loading() const { return m_loading; }

    void setDialogData(const QList<RecommendHotTagBean> &list);
    Q_INVOKABLE void addCheckedToList(const QString &id);
    void setPageIndex(int index);

    // The next page at the end of the chip area. One request at a time: an
    // arrival at the end while a page is on its way asks for nothing.
    // False when nothing was requested.
    bool loadNextPage();
    // Requests page pageIndex and appends a non-empty answer.
    QCoro::Task<> queryTagLabelData();

Q_SIGNALS:
    void changed();

private:
    HomeRepository m_repo;
    QList<RecommendHotTagBean> m_tagList;
    QStringList m_selectedIds;
    int m_pageIndex = 0;
    bool m_noMoreTags = false;
    bool m_loading = false;
};
