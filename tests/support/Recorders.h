#pragma once

#include "base/ToastHost.h"
#include "nav/NavigateUtils.h"
#include "nav/Navigator.h"
#include "nav/RouteEntry.h"
#include "ui/SystemChrome.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <memory>

// Recorders of what the app shows or asks for, alive while the recorder is.
// The URL launcher (FakeUrlLauncher.h), the haptics count
// (Haptics::mediumImpactCount) and the running version
// (UpdateDialog::setVersionLookup) have their own seams.

// Every toast text, in order.
class ToastRecorder
{
public:
    ToastRecorder()
    {
        m_connection = QObject::connect(&ToastHost::instance(), &ToastHost::toastRequested,
                                        [this](const QString &text) { texts.append(text); });
    }
    ~ToastRecorder() { QObject::disconnect(m_connection); }
    ToastRecorder(const ToastRecorder &) = delete;
    ToastRecorder &operator=(const ToastRecorder &) = delete;

    QStringList texts;

private:
    QMetaObject::Connection m_connection;
};

// Every page pushed on the app's navigator: its location and its argument.
class PushRecorder
{
public:
    struct Push
    {
        QString location;
        QVariant argument;
        QPointer<RouteEntry> entry;
    };

    explicit PushRecorder(Navigator *navigator = NavigateUtils::instance().navigator())
    {
        if (navigator)
            m_connection = QObject::connect(navigator, &Navigator::pushed, [this](RouteEntry *entry) {
                pushes.append({entry->location(), entry->argument(), entry});
            });
    }
    ~PushRecorder() { QObject::disconnect(m_connection); }
    PushRecorder(const PushRecorder &) = delete;
    PushRecorder &operator=(const PushRecorder &) = delete;

    QStringList locations() const
    {
        QStringList list;
        for (const Push &push : pushes)
            list.append(push.location);
        return list;
    }

    QList<Push> pushes;

private:
    QMetaObject::Connection m_connection;
};

// Every system bar style a page asks for.
class SystemChromeRecorder
{
public:
    SystemChromeRecorder()
    {
        m_connection = QObject::connect(&SystemChrome::instance(), &SystemChrome::styleRequested,
                                        [this](const SystemUiOverlayStyle &style) { styles.append(style); });
    }
    ~SystemChromeRecorder() { QObject::disconnect(m_connection); }
    SystemChromeRecorder(const SystemChromeRecorder &) = delete;
    SystemChromeRecorder &operator=(const SystemChromeRecorder &) = delete;

    QList<SystemUiOverlayStyle> styles;

private:
    QMetaObject::Connection m_connection;
};
