#pragma once

#include "bean/CategoryBean.h"
#include "bean/PodcastBean.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The category tab's data (slot 3 of the home frame): the category column,
// "推荐节目" first, and the selected entry. Created once by the frame; it sends
// its requests through the REST client itself.
class HomeSortViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by StateHomeParentPage")
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    Q_PROPERTY(QVariantList allCategoryList READ allCategoryListValue NOTIFY changed)
public:
    static const QString kCategoriesPath;
    static const QString kByCategoryPath;
    static const QString kTopsPath;

    explicit HomeSortViewModel(QObject *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    const QList<CategoryBean> &allCategoryList() const { return m_allCategoryList; }
    // No answer with the categories has arrived yet (the last ask failed, or none was made).
    bool categoryListMissing() const { return !m_categoryListLoaded; }
    QVariantList allCategoryListValue() const;
    // The recommend entry: name "推荐节目", id "0".
    static CategoryBean recommendEntry();

    // The categories with the recommend entry first; any failure leaves the
    // recommend entry alone. Notifies; never raises.
    QCoro::Task<> queryAllCategoryList();
    // One page of a category's programmes; a failure raises
    // "加载分类内容失败，请重试".
    QCoro::Task<QList<PodcastBean>> fetchContentListByCategory(QVariantMap params);
    // The recommended programmes: one page only (a later page is empty
    // without a request); a failure raises "加载推荐节目失败，请重试".
    QCoro::Task<QList<PodcastBean>> fetchRecommendPodcastList(QVariantMap params);
    // Selects an entry of the column; the selected one again does nothing.
    Q_INVOKABLE void changeCategoryIndexValue(int index);

Q_SIGNALS:
    void changed();

private:
    int m_selectedIndex = 0;
    QList<CategoryBean> m_allCategoryList;
    bool m_categoryListLoaded = false;
};
