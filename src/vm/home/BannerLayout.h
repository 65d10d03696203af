#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// How the recommend tab lays out its banners for a window: one banner per
// carousel page, or several side by side (a still row, or pages of groups).
struct BannerLayoutResult
{
    Q_GADGET
    QML_VALUE_TYPE(bannerLayoutResult)
    Q_PROPERTY(int mode MEMBER mode)
    Q_PROPERTY(double bannerWidth MEMBER bannerWidth)
    Q_PROPERTY(double bannerHeight MEMBER bannerHeight)
    Q_PROPERTY(double radius MEMBER radius)
    Q_PROPERTY(double dotWidth MEMBER dotWidth)
    Q_PROPERTY(int columns MEMBER columns)
    Q_PROPERTY(double gap MEMBER gap)
    Q_PROPERTY(double itemWidth MEMBER itemWidth)
    Q_PROPERTY(double itemHeight MEMBER itemHeight)
    Q_PROPERTY(bool paged MEMBER paged)
    Q_PROPERTY(QVariantList groups READ groupsVariant)
public:
    enum Mode { Empty = 0, Single = 1, Multiple = 2 };
    Q_ENUM(Mode)

    int mode = Empty;
    // single: the carousel's banner size, corner radius and dot width
    double bannerWidth = 0;
    double bannerHeight = 0;
    double radius = 0;
    double dotWidth = 0;
    // multiple: banners per row, the gap, each item's size and corner radius
    // (radius), and, when paged, the banner indexes of each page
    int columns = 0;
    double gap = 0;
    double itemWidth = 0;
    double itemHeight = 0;
    bool paged = false;
    QList<QList<int>> groups;

    QVariantList groupsVariant() const;
    bool operator==(const BannerLayoutResult &) const = default;
};

class BannerLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static BannerLayout &instance();
    static BannerLayout *create(QQmlEngine *, QJSEngine *);

    // count banners in a window w wide; landscape: the window is wider than tall.
    Q_INVOKABLE static BannerLayoutResult compute(int count, double w, bool landscape);

private:
    BannerLayout() = default;
};
