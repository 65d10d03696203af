#pragma once

#include "bean/AlbumBean.h"
#include "bean/AudioBean.h"
#include "bean/PodcastBean.h"
#include "service/share/SystemShareSheet.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QObject>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

// Shares an episode, a video episode, a programme, an album, today's updates
// or a web page: the text goes to the clipboard, a toast confirms it, and the
// share sheet opens at the tapped button. Episode and video shares are
// counted on the server as play records.
class ShareService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using Origin = std::optional<QRectF>;

    static ShareService &instance();
    static ShareService *create(QQmlEngine *, QJSEngine *);

    QCoro::Task<> shareEpisode(AudioBean episode, std::optional<QString> albumId, Origin origin);
    QCoro::Task<> shareVideoEpisode(AudioBean episode, std::optional<QString> albumId, Origin origin);
    QCoro::Task<> sharePodcast(PodcastBean podcast, Origin origin);
    QCoro::Task<> shareAlbum(AlbumBean album, Origin origin);
    QCoro::Task<> shareTodayUpdate(Origin origin);
    QCoro::Task<> shareWebLink(Origin origin, QString title, QString url);

    // For pages: the same shares anchored at a button (null: no anchor).
    Q_INVOKABLE void shareEpisodeAt(const AudioBean &episode, const QString &albumId, QQuickItem *button);
    Q_INVOKABLE void shareVideoEpisodeAt(const AudioBean &episode, const QString &albumId, QQuickItem *button);
    Q_INVOKABLE void sharePodcastAt(const PodcastBean &podcast, QQuickItem *button);
    Q_INVOKABLE void shareAlbumAt(const AlbumBean &album, QQuickItem *button);
    Q_INVOKABLE void shareTodayUpdateAt(QQuickItem *button);
    Q_INVOKABLE void shareWebLinkAt(QQuickItem *button, const QString &title, const QString &url);

    // The button's box in window coordinates; none while it is not laid out.
    static Origin getShareButtonRect(const QQuickItem *button);

    // The texts, as the shares build them.
    static QString episodeText(const AudioBean &episode);
    static QString videoEpisodeText(const AudioBean &episode);
    static QString podcastText(const PodcastBean &podcast);
    static QString albumText(const AlbumBean &album);
    static QString todayUpdateText(const QDate &today);
    static QString webLinkTitle(const QString &title);
    static QString webLinkText(const QString &title, const QString &url);

    // Tests put a recording or failing sheet in; null restores the desktop panel.
    void setShareSheet(SystemShareSheet *sheet) { m_sheet = sheet; }
    // Tests fix "today"; null restores the local date.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

private:
    ShareService() = default;
    QCoro::Task<> deliver(QString text, QString subject, Origin origin, std::optional<QString> recordEpisodeId,
                          std::optional<QString> albumId);
    static QCoro::Task<> addShareRecordToServer(QString episodeId, std::optional<QString> albumId);
    SystemShareSheet &sheet();

    SystemShareSheet *m_sheet = nullptr;
    std::function<QDate()> m_today;
};
