#pragma once

#include "bean/AccountBeans.h"
#include "bean/AudioBean.h"
#include "bean/LocalAudioBean.h"
#include "bean/MediaItem.h"
#include "bean/PlayHistoryBean.h"
#include "net/NetResponse.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AudioPlayerService;
class QQmlEngine;
class QJSEngine;
#include <QQuickItem>

// The shared utilities object.
class AppUtils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static AppUtils &instance();
    static AppUtils *create(QQmlEngine *, QJSEngine *);

    // The single audio service: set by start-up, checked by every playback
    // starter, disposed when the application is detached.
    AudioPlayerService *audioService = nullptr;

    // The one toast style (see ToastHost).
    Q_INVOKABLE void showToast(const QString &text);

    // What a failure of the connection says to the listener: the device has
    // no network, or it has one and the server cannot be reached.
    static inline const QString kNoNetworkText = QStringLiteral("网络未连接，请检查 Wi-Fi 或移动数据");
    static inline const QString kServerUnreachableText = QStringLiteral("无法连接服务器，请稍后重试");

    // The failure toast for a failed request.
    void showNetErrMsg(const NetError &error);
    // Its text; the empty text for an error without answer and message.
    static QString netErrMsgText(const NetError &error);

    // "<repository>  ->  <method>:<error>" in the log, then the failure toast.
    void printErrByRepository(const QString &repository, const QString &method, const NetError &error);

    // 1572864 -> "1.5M".
    Q_INVOKABLE static QString convertBytesToMB(qint64 bytes);
    // mm:ss under an hour, hh:mm:ss from one hour on (hours not wrapped).
    Q_INVOKABLE static QString formatDuration(qint64 seconds);
    // The trimmed part before the first "T"; "" without one.
    Q_INVOKABLE static QString convertTimeStrWithT(const QString &text);
    // "2024年03月05日 08:07"; a text with a zone shows its UTC fields; a text
    // that is not a date-time gives "" (logged).
    Q_INVOKABLE static QString timeWithTToYMDHS(const QString &text);

    // A JPEG copy (quality 90, upright, no metadata, scaled down towards
    // 800 x 600) in "<cache>/mivo_image/<ms>.jpg"; none on failure.
    static std::optional<QString> compressAppImage(const QString &path);
    // For QML: the path, or "" for none.
    Q_INVOKABLE QString compressImage(const QString &path) { return compressAppImage(path).value_or(QString()); }

    Q_INVOKABLE static QString platformAppVersion();
    Q_INVOKABLE static QString permissionTipsContentStr();
    Q_INVOKABLE static QString permissionTypeStr();
    Q_INVOKABLE static QColor textColor(bool isPrimary = false);
    Q_INVOKABLE static QColor bgColor();
    // When a text input in the item's window holds the focus, takes it away.
    Q_INVOKABLE static void closeKeyboard(QQuickItem *item);

    // ---- Media items (playback side) ----
    // An episode as a queue item; an absent episode gives an empty item.
    static MediaItem convertAudioBeanToMediaItemBean(const std::optional<AudioBean> &episode);
    // One item per record, in order. Writes the record's position into its own
    // episode and fills a missing album id from the record.
    static QList<MediaItem> historyBeanToListMediaItem(QList<PlayHistoryBean> &historyList);
    // The playable episodes (size at least 1); one toast per skipped episode.
    QList<MediaItem> convertToListMediaItem(const QList<AudioBean> &episodes);
    // Plays one episode within the current queue (not awaited) and opens the
    // audio player page; without an audio service only the page opens.
    void jumpAndPlayAudio(const std::optional<AudioBean> &episode);
    // Queues the list's playable audio episodes (without waiting) from the
    // tapped one, or from the first when that is not among them, and opens
    // the audio player page, also without an audio service.
    void startNewPlayback(const QList<AudioBean> &episodes, int index);

    // ---- Download rows (pure) ----
    // A downloaded row plays from its local file.
    static MediaItem localAudioBeanToMediaItem(const LocalAudioBean &row);
    static AudioBean localAudioBeanToAudioBean(const LocalAudioBean &row);
    // A new waiting row; the download manager sets its file path.
    static LocalAudioBean mediaItemToLocalBean(const MediaItem &item);

    // The profile into the preferences, in the store's fixed order.
    void saveUserInfoToLocal(const UserInfoBean &profile);
    // "token" (empty when absent), then the profile when the answer has one.
    void saveUserDataToLocal(const UserBean &user);

private:
    AppUtils() = default;
};
