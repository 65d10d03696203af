/*
 * Tells the desktop the application's name and desktop entry, and passes Raise on to the session's
 * window handling.
 */
#include "service/session/MprisRootAdaptor.h"

#include "service/session/MprisMediaSession.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

MprisRootAdaptor::MprisRootAdaptor(MprisMediaSession *session) : QDBusAbstractAdaptor(session), m_session(session) {}

QString MprisRootAdaptor::identity() const
{
    return u"禾音"_s;
}

QString MprisRootAdaptor::desktopEntry() const
{
    // MPRIS clients match this against an installed .desktop file, so it is not left empty.
    const QString name = QGuiApplication::desktopFileName();
    return name.isEmpty() ? u"heyin"_s : name;
}

void MprisRootAdaptor::Raise()
{
    m_session->raiseWindow();
}
