/*
 * Pairs an optional category with its albums and hands both to QML, the albums as a QVariantList.
 */
#pragma once

#include "bean/AlbumBean.h"
#include "bean/CategoryBean.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// A category with its albums (a block of the recommend tab or of a category tab).
struct HomeCategoryBean
{
    Q_GADGET
    QML_VALUE_TYPE(homeCategoryBean)
    Q_PROPERTY(bool hasCategory READ hasCategory)
    Q_PROPERTY(CategoryBean category READ categoryValue)
    Q_PROPERTY(QVariantList albums READ albumsValue)

public:
    std::optional<CategoryBean> category{};
    QList<AlbumBean> albums{};

    static HomeCategoryBean fromJson(const QJsonObject &json);

    bool hasCategory() const { return category.has_value(); }
    // An absent category reads as a default CategoryBean; hasCategory() tells the two apart.
    CategoryBean categoryValue() const { return category.value_or(CategoryBean{}); }
    QVariantList albumsValue() const;

    // Compares the category and the albums in order, so the same albums rearranged count as a
    // change.
    bool operator==(const HomeCategoryBean &) const = default;
};
