/*
 * Describes the MPRIS player interface to Qt D-Bus, which exports the properties, slots and signal
 * under the names written here, so renaming one changes what clients see. The properties are
 * read-only and have no notify signal: the session compares snapshots and sends PropertiesChanged
 * itself, and it emits Seeked on this object after a jump.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

class MprisMediaSession;

// org.mpris.MediaPlayer2.Player: the current episode, its play state and the
// transport requests. Every value is read from the session when asked.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus)
    Q_PROPERTY(bool Shuffle READ shuffle)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(double Volume READ volume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    // The session becomes the parent, so it owns the adaptor, and Qt finds it there when the
    // object is exported with ExportAdaptors.
    explicit MprisPlayerAdaptor(MprisMediaSession *session);

    QString playbackStatus() const;
    // The play order is applied by the service when an item ends; the
    // desktop sees neither repeat nor shuffle.
    QString loopStatus() const;
    bool shuffle() const { return false; }
    double rate() const;
    double minimumRate() const { return 0.5; }
    double maximumRate() const { return 3.0; }
    double volume() const { return 1.0; }
    qlonglong position() const;
    QVariantMap metadata() const;
    // Constant, like Shuffle, the rate limits, Volume and CanControl: the session's flush() does
    // not compare these, so a value that could change would have to be added there too.
    bool canGoNext() const { return true; }
    bool canGoPrevious() const { return true; }
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;
    bool canControl() const { return true; }

public Q_SLOTS:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath &TrackId, qlonglong Position);
    // Qt fills in the message itself; D-Bus callers pass the address alone.
    void OpenUri(const QString &Uri, const QDBusMessage &message);

Q_SIGNALS:
    void Seeked(qlonglong Position);

private:
    MprisMediaSession *m_session;
};
