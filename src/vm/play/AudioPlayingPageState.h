#pragma once

#include "base/Clock.h"
#include "base/ValueSubject.h"
#include "nav/RouteEntry.h"
#include "vm/play/AudioPlayingViewModel.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class AudioPlayerService;
struct MediaItem;

// The audio player page's controller: reads the route, follows the audio
// service (current item, queue, player state, loading errors), runs the
// deep-link path and the sign-in check, and owns the view model. Created
// inside the page; everything it started ends with it.
class AudioPlayingPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(RouteEntry *route READ route WRITE setRoute NOTIFY routeChanged REQUIRED)
    Q_PROPERTY(AudioPlayingViewModel *viewModel READ viewModel CONSTANT)
    Q_PROPERTY(bool isLoadingAlbum READ isLoadingAlbum NOTIFY isLoadingAlbumChanged)
    Q_PROPERTY(QVariant loadingError READ loadingError NOTIFY loadingErrorChanged)

public:
    explicit AudioPlayingPageState(QObject *parent = nullptr);
    ~AudioPlayingPageState() override;

    RouteEntry *route() const { return m_route; }
    void setRoute(RouteEntry *route);
    AudioPlayingViewModel *viewModel() const { return m_viewModel; }
    bool isLoadingAlbum() const { return m_isLoadingAlbum; }
    // {title, message}, or null when there is no error.
    QVariant loadingError() const { return m_loadingError; }
    QString lastUserId() const { return m_lastUserId; }

    void classBegin() override {}
    void componentComplete() override;

    // Starts the page with this argument map (QML does it once the page is built).
    void start(const QVariant &argument);
    // Leaves everything: listeners, timers, lifecycle.
    void dispose();
    bool disposed() const { return m_disposed; }

    // The banner's close: the page's error only (the service keeps its own).
    Q_INVOKABLE void closeLoadingError();
    // The banner's retry: the service clears its error and reloads the item.
    Q_INVOKABLE void retryLoading();
    // A new argument map for the living page.
    void onArgumentsUpdated();
    // The sign-in check, also run when the application becomes active.
    void checkLoginStatusChange();

    // The deep-link path (exposed for the tests that await it).
    QCoro::Task<> playEpisodeFromDeeplinkAndInitialize(QString episodeId, bool autoplay, qint64 timestamp);
    QCoro::Task<> initializeFromCurrentPlayback();
    QCoro::Task<> initializeUIDataFromIDs();

Q_SIGNALS:
    void routeChanged();
    void isLoadingAlbumChanged();
    void loadingErrorChanged();

private:
    Clock *clock() const;
    bool shown() const { return !m_disposed; }
    void setLoadingAlbum(bool on);
    void startAlbumTimer(bool logTimeout);
    QCoro::Task<> setupMediaItemListener();
    QCoro::Task<> setupQueueListener();
    QCoro::Task<> setupLoadingErrorListener();
    void onMediaItem(const std::optional<MediaItem> &item);
    void runStartupQueries();

    QPointer<RouteEntry> m_route;
    AudioPlayingViewModel *m_viewModel;
    bool m_started = false;
    bool m_disposed = false;
    bool m_isLoadingAlbum = false;
    QVariant m_loadingError;
    QString m_lastUserId;
    TimerHandle m_albumLoadingTimer;
    SubjectSubscription m_mediaItemSubscription;
    SubjectSubscription m_queueSubscription;
    SubjectSubscription m_albumItemSubscription;
    SubjectSubscription m_playerStateSubscription;
    SubjectSubscription m_stopAfterCurrentSubscription;
    SubjectSubscription m_loadingErrorSubscription;
    QMetaObject::Connection m_lifecycle;
};
