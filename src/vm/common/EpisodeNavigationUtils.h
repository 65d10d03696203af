#pragma once

#include "bean/AudioBean.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The one place that opens an episode by its kind: audio in the background
// service with the player page, video on its page, articles on the web page,
// pictures in the preview, anything else in the desktop's own application.
class EpisodeNavigationUtils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static EpisodeNavigationUtils &instance();
    static EpisodeNavigationUtils *create(QQmlEngine *, QJSEngine *);

    // Returns at once; the playback or page it starts runs on.
    Q_INVOKABLE static void navigateToEpisode(const AudioBean &episode);
    // A tapped row of a list: audio and unknown-kind rows start a new queue of
    // the list's audio episodes; any other row opens that episode alone.
    static void navigateToEpisodeList(const QList<AudioBean> &episodes, int index);
    // QML: a list of episode records.
    Q_INVOKABLE static void navigateToEpisodeList(const QVariantList &episodes, int index);

    // The first of fullUrl, url, externalUrl that is present at all (an empty
    // text counts), else the empty text.
    static QString firstPresentAddress(const AudioBean &episode);
    // The address the picture preview shows for an image episode.
    static QString pictureAddress(const AudioBean &episode);

    // Completes when the launch attempt has finished; its trouble ends in a toast.
    static QCoro::Task<> openInExternalBrowser(AudioBean episode);

private:
    EpisodeNavigationUtils() = default;
};
