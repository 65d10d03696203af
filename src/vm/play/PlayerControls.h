#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The audio controls that the player page's head and the mini player bar
// share: the transport rules, seeking, the play order and the two sheets.
// Every control does nothing while there is no audio service.
class PlayerControls : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static PlayerControls &instance();
    static PlayerControls *create(QQmlEngine *, QJSEngine *);

    // The player page's play/pause: playing → pause (with its report); ready
    // or idle → play; buffering or completed → play only with a current item;
    // loading → nothing.
    Q_INVOKABLE void playStartAudio();
    // The mini bar's: playing → pause; not playing and ready → play; else nothing.
    Q_INVOKABLE void miniBarPlayPause();
    Q_INVOKABLE void togglePlaybackMode();
    // Seeks without waiting (a slider drag).
    Q_INVOKABLE void seekToSeconds(qint64 seconds);
    // The slider's release: the seek, then the position report unless one is
    // already being sent.
    Q_INVOKABLE void seekAndReport(qint64 seconds);
    QCoro::Task<> seekThenReport(qint64 seconds);

    // The queue position of an episode, -1 when absent (or without a service).
    Q_INVOKABLE int findPlayTagInQueue(const QString &episodeId) const;
    // A queue row's tap: plays that item (not awaited).
    Q_INVOKABLE void playQueueItem(int index);

    // The queue and history sheet.
    Q_INVOKABLE void showPlayListDialog();
    // The speed picker opened at the speed; a map result sets the speed
    // ("data", 1.0 without it); no result changes nothing.
    QCoro::Task<> showPlaybackSpeedDialog(double speed);
    Q_INVOKABLE void showSpeedPicker(double speed);
    static void applySpeedPickerResult(const QVariant &result);

    // ---- Layout rules of the player head (pure) ----
    // Side of the cover disc for a screen of w × h.
    Q_INVOKABLE static double coverDiscSize(double w, double h);
    // Sizes of the transport row by its width: {icon, outerGap, innerGap, inset, least}.
    Q_INVOKABLE static QVariantMap transportSizes(double width);
    // Whole seconds of the position over whole seconds of the duration, in [0, 1];
    // 0 for a duration under one second.
    Q_INVOKABLE static double progressFraction(qint64 positionMs, qint64 durationMs);
    // The seconds the length's label shows (base/PlaybackTime.h); the
    // position's are PlayingPosition's.
    Q_INVOKABLE static qint64 shownSeconds(qint64 durationMs);

private:
    PlayerControls() = default;
};
