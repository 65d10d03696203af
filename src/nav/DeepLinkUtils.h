#pragma once

#include <QObject>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

// Share links into the web edition (hash routing on the app's own route
// paths): produced, read back and opened on the matching page.
class DeepLinkUtils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // The default of the "builtInWebAppUrl" setting. A reserved placeholder
    // name (no real site answers there): a deployment sets its own origin in
    // the setting, and the server's "webAppUrl" wins over both.
    static constexpr const char16_t *kBuiltInWebAppUrl = u"https://app.example.com";
    // The web site's root address that the "me" tab stores as "webAppUrl"
    // when the server's settings carry none, and that the share-app page
    // falls back to; on purpose not the share links' built-in origin above.
    static constexpr const char16_t *kDefaultWebSiteUrl = u"https://www.example.com";
    // The web-app origin used while the server has published no "webAppUrl":
    // the "builtInWebAppUrl" setting, or its default when it is empty.
    static QString builtInWebAppUrl();

    static DeepLinkUtils &instance();
    static DeepLinkUtils *create(QQmlEngine *, QJSEngine *);

    // "webAppUrl" when non-empty, else builtInWebAppUrl(); used unchanged.
    Q_INVOKABLE static QString currentBaseUrl();

    Q_INVOKABLE static QString generateAlbumLink(const QString &id);
    Q_INVOKABLE static QString generatePodcastLink(const QString &id);
    Q_INVOKABLE static QString generateTodayUpdateLink();
    // timestamp < 0 means "not given".
    Q_INVOKABLE static QString generateEpisodeLink(const QString &id, bool autoplay = false, qint64 timestamp = -1);
    Q_INVOKABLE static QString generateVideoLink(const QString &id);
    Q_INVOKABLE static QString generateSearchLink(const QString &keyword);

    // {"type", "id" | "keyword", "route"[, "autoplay", "timestamp"]}, or none.
    static std::optional<QVariantMap> parseDeepLink(const QString &link);
    // The parsed map, or null for QML.
    Q_INVOKABLE static QVariant parseDeepLinkValue(const QString &link);
    Q_INVOKABLE static bool isValidDeepLink(const QString &link);

    // Opens the link's page; false (logged) when it does not parse or fails.
    Q_INVOKABLE static bool navigateToDeepLink(const QString &link);
    static void navigateToPodcast(const QString &id);
    static void navigateToEpisode(const QString &id, bool autoplay = false, qint64 timestamp = 0);
    static void navigateToAlbum(const QString &id);
    static void navigateToSearchResult(const QString &keyword);

    // A path (encoded where path rules require) and query parameters in
    // order, values form-encoded ("+" for a space).
    static QString uriText(const QString &path, const QList<QPair<QString, QString>> &query);
    static QString formEncode(const QString &text);

private:
    DeepLinkUtils() = default;
};
