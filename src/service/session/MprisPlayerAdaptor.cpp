/*
 * Passes the player interface's property reads and method calls to the session, which holds the
 * state and decides whether a request is carried out. The loop status and the refusal of OpenUri()
 * are settled here.
 */
#include "service/session/MprisPlayerAdaptor.h"

#include "service/session/MprisMediaSession.h"

#include <QDBusConnection>

using namespace Qt::StringLiterals;

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisMediaSession *session) : QDBusAbstractAdaptor(session), m_session(session)
{
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return m_session->playbackStatus();
}

QString MprisPlayerAdaptor::loopStatus() const
{
    return u"None"_s;
}

double MprisPlayerAdaptor::rate() const
{
    return m_session->rate();
}

qlonglong MprisPlayerAdaptor::position() const
{
    return m_session->positionUs();
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return m_session->metadata();
}

// The session's snapshot() uses the same hasItem() test for CanPlay, CanPause and CanSeek; the two
// must agree, or clients are told one value and read another.
bool MprisPlayerAdaptor::canPlay() const
{
    return m_session->hasItem();
}

bool MprisPlayerAdaptor::canPause() const
{
    return m_session->hasItem();
}

bool MprisPlayerAdaptor::canSeek() const
{
    return m_session->hasItem();
}

void MprisPlayerAdaptor::Next()
{
    m_session->next();
}

void MprisPlayerAdaptor::Previous()
{
    m_session->previous();
}

void MprisPlayerAdaptor::Pause()
{
    m_session->pause();
}

void MprisPlayerAdaptor::PlayPause()
{
    m_session->playPause();
}

void MprisPlayerAdaptor::Stop()
{
    m_session->stop();
}

void MprisPlayerAdaptor::Play()
{
    m_session->play();
}

// Offset is relative and in microseconds: -10000000 at 5000 ms gives -5000 ms, which the session
// raises to 0.
void MprisPlayerAdaptor::Seek(qlonglong Offset)
{
    m_session->seekBy(Offset);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &TrackId, qlonglong Position)
{
    m_session->setPosition(TrackId, Position);
}

void MprisPlayerAdaptor::OpenUri(const QString &, const QDBusMessage &message)
{
    // Episodes come from the catalogue only.
    message.setDelayedReply(true);
    // The delayed-reply mark keeps Qt from sending its own empty reply, so this error is the
    // call's one answer.
    m_session->connection().send(
        message.createErrorReply(QDBusError::NotSupported, u"Opening addresses is not supported"_s));
}
