#pragma once

#include "nav/RouteEntry.h"
#include "nav/StateHelper.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The developers' deep-link page ("/demo/deeplink"): sample ids, examples and
// the guide texts, and the copy, test and validate actions around
// DeepLinkUtils. It calls no server.
class DeepLinkDemoViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(QString samplePodcastId READ samplePodcastId CONSTANT)
    Q_PROPERTY(QString sampleEpisodeId READ sampleEpisodeId CONSTANT)
    Q_PROPERTY(QString sampleAlbumId READ sampleAlbumId CONSTANT)
    Q_PROPERTY(QString sampleKeyword READ sampleKeyword CONSTANT)
    Q_PROPERTY(QString developmentBaseUrl READ developmentBaseUrl CONSTANT)
    Q_PROPERTY(QString productionBaseUrl READ productionBaseUrl CONSTANT)
    Q_PROPERTY(QString initialCustomLink READ initialCustomLink CONSTANT)
    // {title, link, description}
    Q_PROPERTY(QVariantList examples READ examples CONSTANT)
    // {title, lines}
    Q_PROPERTY(QVariantList guideItems READ guideItems CONSTANT)

public:
    static constexpr const char16_t *kDefaultDevelopmentBaseUrl = u"http://localhost:8080";

    explicit DeepLinkDemoViewModel(QObject *parent = nullptr);
    ~DeepLinkDemoViewModel() override;

    RouteEntry *route() const { return m_route; }
    void setRoute(RouteEntry *route);

    QString samplePodcastId() const;
    QString sampleEpisodeId() const;
    QString sampleAlbumId() const;
    QString sampleKeyword() const;
    // The "devWebAppUrl" setting, or its default when empty.
    static QString developmentBaseUrl();
    static QString productionBaseUrl();
    QString initialCustomLink() const;
    QVariantList examples() const;
    QVariantList guideItems() const;

    // The link on the clipboard and "<label>已复制到剪贴板" for 2 s.
    Q_INVOKABLE void copyToClipboard(const QString &link, const QString &label);
    // Opens the typed link's page, or says why not.
    Q_INVOKABLE void testDeepLink(const QString &text);
    // The dialog's texts for a typed link: {valid, title, lines}; an empty
    // map (and a message) for a blank field.
    Q_INVOKABLE QVariantMap validateDeepLink(const QString &text);
    // validateDeepLink, shown in its dialog.
    Q_INVOKABLE void showValidation(const QString &text);

    static const QString kValidationDialogQml;

Q_SIGNALS:
    void routeChanged();

private:
    StateEx m_state{QStringLiteral("DeepLinkDemoPage")};
    QPointer<RouteEntry> m_route;
};
