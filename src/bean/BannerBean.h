/*
 * Declares one home-screen banner: a picture and title to show, and the kind, id and link that
 * describe its target. The bean only carries these values and opens nothing itself.
 */
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// A banner of the home screens; contentType says what a tap opens.
struct BannerBean
{
    Q_GADGET
    QML_VALUE_TYPE(bannerBean)
    Q_PROPERTY(int contentType MEMBER contentType)
    Q_PROPERTY(QString contentId READ contentIdValue)
    Q_PROPERTY(QString imageFullUrl READ imageFullUrlValue)
    Q_PROPERTY(QString link READ linkValue)
    Q_PROPERTY(QString title READ titleValue)
    Q_PROPERTY(QString id READ idValue)

public:
    // A raw int, not an enum, so a number unknown to this program is kept as it came. 0 is also
    // the value of an unfilled bean.
    int contentType = 0;
    // May be absent, as may link. contentIdValue() then gives "", so check it before using it as
    // an id.
    std::optional<QString> contentId{};
    std::optional<QString> imageFullUrl{};
    std::optional<QString> link{};
    std::optional<QString> title{};
    std::optional<QString> id{};

    static BannerBean fromJson(const QJsonObject &json);

    QString contentIdValue() const { return contentId.value_or(QString()); }
    QString imageFullUrlValue() const { return imageFullUrl.value_or(QString()); }
    QString linkValue() const { return link.value_or(QString()); }
    QString titleValue() const { return title.value_or(QString()); }
    QString idValue() const { return id.value_or(QString()); }

    bool operator==(const BannerBean &) const = default;
};
